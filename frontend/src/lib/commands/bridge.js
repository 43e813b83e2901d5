// The page's only road to the native side. The program injects
// window.__TAMOLU__ at document start (see BRIDGE.md); tests may install
// their own bridge with setBridge.

let bridge = null;

export function setBridge(next) {
  bridge = next;
}

function current() {
  if (bridge) return bridge;
  if (typeof window !== 'undefined' && window.__TAMOLU__) return window.__TAMOLU__;
  throw new Error('The native bridge is not available');
}

// Drops members whose value is undefined and turns dates into their UTC ISO
// text, as the JSON encoding would.
function encode(args) {
  if (args === undefined) return {};
  return JSON.parse(JSON.stringify(args));
}

export function invoke(command, args) {
  return current().invoke(command, encode(args));
}

// Subscribes to an event; the handler gets { event, payload }. Resolves with
// the unsubscribe function.
export function listen(event, handler) {
  return current().listen(event, handler);
}
