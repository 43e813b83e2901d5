// Toasts rest over the bottom right corner of the window, over pages and
// dialogs alike. While any is shown, the root element's --toast-space holds
// the height they take there (as they rest, collapsed), so that scroll areas
// can scroll their last row clear of them and dialogs keep their buttons
// above them.

// The height, from the window's bottom edge, that `count` resting toasts
// take: the list's offset, the front toast, a `gap` of each toast peeking
// out behind it (at most `visible` are drawn) and a gap above.
export function toastSpace({ count, frontHeight, offset, gap, visible }) {
  if (count <= 0) return 0;
  return offset + frontHeight + gap * Math.min(count, visible);
}

// Keeps `root`'s --toast-space up to date with the toast list inside
// `toaster`; gives the function that stops it.
export function followToasts(root, toaster, { offset, gap, visible }) {
  let shown = null;
  const update = () => {
    const toasts = toaster.querySelectorAll('[data-sonner-toast]:not([data-removed="true"])');
    const front = toaster.querySelector('[data-sonner-toast][data-front="true"]');
    const space = toastSpace({ count: toasts.length, frontHeight: front?.offsetHeight ?? 0, offset, gap, visible });
    if (space === shown) return;
    shown = space;
    root.style.setProperty('--toast-space', `${space}px`);
  };
  const observer = new MutationObserver(update);
  observer.observe(toaster, { childList: true, subtree: true, attributes: true, attributeFilter: ['data-front', 'data-removed', 'style'] });
  update();
  return () => observer.disconnect();
}
