#include "shell/bridge_script.h"

namespace tamolu::shell {

// Calls travel as one JSON text {"cmd", "args"}; answers come back as one
// JSON text {"ok": value} or {"err": text} (with "kind" beside the text when
// the failure has one). A failure reaches the page as the rejected error
// text itself, never as an Error object: a string, or where it has a kind a
// String object of that text with a `kind` member, so that String(error),
// `${error}` and JSON give the text alike and the page can tell a taken name
// from a failure whose text happens to read the same.
const char* const kBridgeScript = R"js((function () {
  'use strict';
  if (window.__TAMOLU__ || !window.webkit || !window.webkit.messageHandlers ||
      !window.webkit.messageHandlers.tamolu) {
    return;
  }
  const port = window.webkit.messageHandlers.tamolu;
  const listeners = new Map();

  function refusal(answer) {
    if (typeof answer.kind !== 'string') return answer.err;
    return Object.assign(new String(answer.err), { kind: answer.kind });
  }

  function invoke(cmd, args) {
    if (typeof cmd !== 'string') {
      return Promise.reject('invoke needs a command name');
    }
    let message;
    try {
      message = JSON.stringify({ cmd: cmd, args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject(String(e && e.message ? e.message : e));
    }
    return port.postMessage(message).then(
      function (text) {
        const answer = JSON.parse(text);
        if (Object.prototype.hasOwnProperty.call(answer, 'ok')) return answer.ok;
        throw refusal(answer);
      },
      function (e) {
        throw String(e && e.message ? e.message : e);
      });
  }

  function listen(event, handler) {
    if (typeof event !== 'string' || typeof handler !== 'function') {
      return Promise.reject('listen needs an event name and a handler function');
    }
    return invoke('plugin:event|listen', { event: event }).then(function (id) {
      listeners.set(id, { event: event, handler: handler });
      return function unlisten() {
        if (listeners.delete(id)) {
          invoke('plugin:event|unlisten', { event: event, eventId: id }).catch(function () {});
        }
      };
    });
  }

  function deliver(event, payloadText) {
    let payload = null;
    try { payload = JSON.parse(payloadText); } catch (e) { payload = null; }
    listeners.forEach(function (entry, id) {
      if (entry.event !== event) return;
      try {
        entry.handler({ event: event, id: id, payload: payload });
      } catch (e) {
        console.error(e);
      }
    });
  }

  Object.defineProperty(window, '__TAMOLU_EVENT__', { value: deliver });
  Object.defineProperty(window, '__TAMOLU__', {
    value: Object.freeze({ invoke: invoke, listen: listen }),
  });
})();
)js";

}  // namespace tamolu::shell
