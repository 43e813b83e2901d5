// Hover hints: the full text of a name the page cuts short, a tile's name
// under the buttons that slide over it. An element asks for one with
// data-hint="text". There is one hint for the whole front end, drawn in the
// page: the web view's own tooltips (from title attributes) stay on screen
// until the pointer moves, over whatever page comes next, and a page cannot
// take them down. This one goes when the pointer leaves its element, presses,
// scrolls or types, when its element is removed, and when the page changes.

// How long the pointer rests on an element before its hint shows.
export const HINT_DELAY_MS = 500;

// The element whose hint the pointer at `target` asks for: the nearest one
// with a hint, unless a control with a tooltip of its own is nearer.
function hinted(target) {
  if (!(target instanceof Element)) return null;
  const found = target.closest('[data-hint], [data-tooltip-trigger]');
  return found?.getAttribute('data-hint') ? found : null;
}

// Calls `onChange({ text, box })` when a hint is to show (box: its element's
// client rectangle) and `onChange(null)` when it is to go. Gives { hide,
// stop }: hide takes the hint down (a page change), stop ends it all.
export function followHints(onChange, { doc = document, delay = HINT_DELAY_MS } = {}) {
  const win = doc.defaultView;
  let anchor = null;
  let timer = 0;
  let removal = null;

  const hide = () => {
    clearTimeout(timer);
    timer = 0;
    removal?.disconnect();
    removal = null;
    if (anchor === null) return;
    anchor = null;
    onChange(null);
  };

  const show = (element) => {
    timer = 0;
    // The page may have moved under the pointer since (a scroll).
    if (!element.isConnected || !element.matches(':hover')) return hide();
    // A resize observer hears of its element leaving the document.
    removal = new win.ResizeObserver(() => {
      if (!element.isConnected) hide();
    });
    removal.observe(element);
    onChange({ text: element.getAttribute('data-hint'), box: element.getBoundingClientRect() });
  };

  const over = (event) => {
    if (event.pointerType === 'touch') return;
    const element = hinted(event.target);
    if (element === anchor) return;
    hide();
    if (element === null) return;
    anchor = element;
    timer = win.setTimeout(() => show(element), delay);
  };

  // A scroll moves the hint's element away from it; one that is still to
  // show is checked against the pointer when it is due.
  const scrolled = () => {
    if (anchor !== null && timer === 0) hide();
  };

  const out = (event) => {
    if (anchor === null) return;
    const to = event.relatedTarget;
    if (to instanceof win.Node && anchor.contains(to)) return;
    hide();
  };

  const listeners = [
    [doc, 'pointerover', over],
    [doc, 'pointerout', out],
    [doc, 'pointerdown', hide],
    [doc, 'keydown', hide],
    [doc, 'wheel', hide],
    [doc, 'scroll', scrolled],
    [win, 'blur', hide],
  ];
  for (const [target, type, listener] of listeners) target.addEventListener(type, listener, { capture: true, passive: true });
  return {
    hide,
    stop() {
      hide();
      for (const [target, type, listener] of listeners) target.removeEventListener(type, listener, { capture: true, passive: true });
    },
  };
}

// Where a hint of `size` goes beside an element's `box` in a window of
// `view`: below it, or above where there is no room below, and within the
// window's edges, `margin` from them.
export function placeHint(box, size, view, { gap = 4, margin = 8 } = {}) {
  const below = box.bottom + gap;
  const top = below + size.height <= view.height - margin ? below : Math.max(margin, box.top - gap - size.height);
  const left = Math.max(margin, Math.min(box.left, view.width - margin - size.width));
  return { top, left };
}
