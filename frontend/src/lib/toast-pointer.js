// The toast list pauses its toasts' time-outs, and expands, while the pointer
// is over it: someone reading a toast keeps it. But the web view also tells a
// page that the pointer entered, and moved over, whatever has just appeared
// under a pointer at rest (it sends a move without movement whenever the page
// under the pointer changes). A toast that appeared where the pointer rested,
// over the button that was just pressed, then never went away. So the list
// hears of the pointer only once it has really moved since the newest toast
// appeared.

// Pointer events that tell the list the pointer is over it. Presses and
// releases always reach it.
const HOVER_EVENTS = ['mouseover', 'mouseenter', 'mousemove', 'pointerover', 'pointerenter', 'pointermove'];
// Every event that carries the pointer's position.
const POSITION_EVENTS = [...HOVER_EVENTS, 'mouseout', 'mouseleave', 'pointerout', 'pointerleave', 'pointerdown', 'mousedown'];

// Less than this, in CSS pixels, is no movement (the list's own rule).
const STILL = 1;

// Filters the hover events that reach the toast list inside `toaster` (a
// window listener in the capture phase runs before any of the list's own);
// gives the function that stops it.
export function pauseOnlyForMovedPointer(toaster, win = window) {
  let last = null;
  // Where the pointer was when the newest toast appeared (null while not yet
  // known), or undefined once it has moved since.
  let restingAt;

  const onEvent = (event) => {
    const at = { x: event.clientX, y: event.clientY };
    last = at;
    if (restingAt === undefined) return;
    if (restingAt === null) restingAt = at;
    else if (Math.abs(at.x - restingAt.x) > STILL || Math.abs(at.y - restingAt.y) > STILL) {
      restingAt = undefined;
      return;
    }
    if (HOVER_EVENTS.includes(event.type) && event.target instanceof Node && toaster.contains(event.target)) {
      event.stopImmediatePropagation();
    }
  };

  const isToast = (n) => n instanceof Element && (n.matches('[data-sonner-toast]') || n.querySelector('[data-sonner-toast]'));
  const appeared = (records) => records.some((r) => [...r.addedNodes].some(isToast));
  const observer = new MutationObserver((records) => {
    if (appeared(records)) restingAt = last;
  });
  observer.observe(toaster, { childList: true, subtree: true });

  for (const type of POSITION_EVENTS) win.addEventListener(type, onEvent, { capture: true });
  return () => {
    observer.disconnect();
    for (const type of POSITION_EVENTS) win.removeEventListener(type, onEvent, { capture: true });
  };
}
