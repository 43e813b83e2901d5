// Toasts rest at the bottom right of the window. While any is shown, the
// root element's --toast-space holds the height they take there (as they
// rest, collapsed), and the app frame is that much shorter (h-frame in
// app.css): the toasts then lie in a strip of their own below every page
// and cover none of its controls. Dialogs, drawn over the frame, keep their
// buttons above that strip themselves.

// The height, from the window's bottom edge, that `count` resting toasts
// take: the list's offset, the front toast, a `gap` of each toast peeking
// out behind it (at most `visible` are drawn) and a gap above.
export function toastSpace({ count, frontHeight, offset, gap, visible }) {
  if (count <= 0) return 0;
  return offset + frontHeight + gap * Math.min(count, visible);
}

// The focused control, when the frame's new bottom edge has cut it off,
// scrolled back into view within its scroll area: the Export just pressed
// with the keyboard stays on screen above the toast that reports it.
function keepFocusInView(root) {
  const focused = document.activeElement;
  if (!focused || focused === document.body || !root.contains(focused)) return;
  if (focused.closest('[data-sonner-toaster]') || focused.closest('#overlays')) return;
  const box = focused.getBoundingClientRect();
  const space = parseFloat(root.style.getPropertyValue('--toast-space')) || 0;
  if (box.bottom > window.innerHeight - space) focused.scrollIntoView({ block: 'nearest', inline: 'nearest' });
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
    const grew = space > (shown ?? 0);
    shown = space;
    root.style.setProperty('--toast-space', `${space}px`);
    if (grew) keepFocusInView(root);
  };
  const observer = new MutationObserver(update);
  observer.observe(toaster, { childList: true, subtree: true, attributes: true, attributeFilter: ['data-front', 'data-removed', 'style'] });
  update();
  return () => observer.disconnect();
}
