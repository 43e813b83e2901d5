// Checks of a whole page's geometry, run in the page: what a user sees cut
// at the window's edge, or hidden under the scroll bar that the program's
// web view draws over a scroll area's right edge.

// Gives a list of problems, empty when the page fits:
// - the document is never taller or wider than the window (only the pages'
//   own scroll areas scroll);
// - nothing drawn reaches past the window's right edge;
// - inside every scroll area that can scroll, nothing drawn comes nearer than
//   `gutter` pixels to its right edge, where the overlay scroll bar lies.
// "Drawn" is text, controls, icons and boxes with a right border, each as far
// as the boxes that clip it let it show.
export function layoutProblems(page, { gutter = 8 } = {}) {
  return page.evaluate((gutter) => {
    const problems = [];
    const doc = document.documentElement;
    if (doc.scrollHeight > innerHeight) problems.push(`the document is ${doc.scrollHeight}px tall in a ${innerHeight}px window`);
    if (doc.scrollWidth > innerWidth) problems.push(`the document is ${doc.scrollWidth}px wide in a ${innerWidth}px window`);

    const style = (e) => getComputedStyle(e);
    const clips = (e) => style(e).overflowX !== 'visible';
    const hidden = (e) => {
      for (let a = e; a; a = a.parentElement) {
        const s = style(a);
        if (s.visibility === 'hidden' || s.opacity === '0' || s.clip === 'rect(0px, 0px, 0px, 0px)') return true;
      }
      return false;
    };
    // The right end of a rect as far as the clipping boxes from `from` up to
    // `stop` (exclusive) let it show.
    const shownRight = (from, right, stop) => {
      for (let a = from; a && a !== stop; a = a.parentElement) {
        if (clips(a)) right = Math.min(right, a.getBoundingClientRect().right - parseFloat(style(a).borderRightWidth));
      }
      return right;
    };
    const name = (e) =>
      `${e.tagName.toLowerCase()}${e.id ? `#${e.id}` : ''} "${(e.textContent ?? '').trim().slice(0, 40)}"`;

    // Every drawn thing: [element it belongs to, its rect, the first box
    // that may clip it].
    const things = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (!node.textContent.trim() || !node.parentElement || hidden(node.parentElement)) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      for (const rect of range.getClientRects()) if (rect.width > 0) things.push([node.parentElement, rect, node.parentElement]);
    }
    for (const e of document.body.querySelectorAll('*')) {
      const s = style(e);
      const drawn =
        e.matches('button, a, input, select, textarea, [role="switch"], [role="progressbar"], svg') ||
        (parseFloat(s.borderRightWidth) > 0 && s.borderRightStyle !== 'none');
      if (!drawn || hidden(e)) continue;
      const rect = e.getBoundingClientRect();
      if (rect.width > 0 && rect.height > 0) things.push([e, rect, e.parentElement]);
    }

    for (const [e, rect, from] of things) {
      const right = shownRight(from, rect.right, null);
      if (right > innerWidth + 0.5 && rect.left < innerWidth) problems.push(`${name(e)} reaches ${Math.round(right)}px in a ${innerWidth}px window`);
    }

    const areas = [...document.body.querySelectorAll('*')].filter((e) => {
      const s = style(e);
      return (s.overflowY === 'auto' || s.overflowY === 'scroll') && e.scrollHeight > e.clientHeight + 1 && !hidden(e);
    });
    for (const area of areas) {
      const box = area.getBoundingClientRect();
      const limit = box.right - parseFloat(style(area).borderRightWidth) - gutter;
      for (const [e, rect, from] of things) {
        if (e === area || !area.contains(e) || rect.bottom <= box.top || rect.top >= box.bottom) continue;
        const right = shownRight(from, rect.right, area);
        if (right > limit + 0.5 && rect.left < box.right) {
          problems.push(`${name(e)} ends ${Math.round(box.right - right)}px from the right edge of a scroll area (${name(area).slice(0, 30)})`);
        }
      }
    }
    return [...new Set(problems)];
  }, gutter);
}

// Names the page's scroll areas (overflow auto or scroll, whether or not they
// scroll now) that are not a stacking context of their own. The program's web
// view scrolls such an area on its compositor and then makes every positioned
// element inside it a composited layer of its own: some 760 on Home, each
// updated with every frame and every opening of a dialog.
export function scrollAreasWithoutStacking(page) {
  return page.evaluate(() => {
    const stacks = (e, s) => {
      const parent = e.parentElement && getComputedStyle(e.parentElement).display;
      return (
        s.isolation === 'isolate' ||
        s.position === 'fixed' ||
        s.position === 'sticky' ||
        (s.zIndex !== 'auto' && (s.position !== 'static' || /flex|grid/.test(parent ?? ''))) ||
        parseFloat(s.opacity) < 1 ||
        ['transform', 'filter', 'backdropFilter', 'perspective', 'clipPath'].some((p) => s[p] && s[p] !== 'none') ||
        s.mixBlendMode !== 'normal' ||
        /paint|layout|strict|content/.test(s.contain) ||
        /transform|opacity|filter|isolation/.test(s.willChange)
      );
    };
    return [...document.body.querySelectorAll('*')]
      .filter((e) => {
        const s = getComputedStyle(e);
        return /auto|scroll/.test(s.overflowX + s.overflowY) && !stacks(e, s);
      })
      .map((e) => `${e.tagName.toLowerCase()}.${[...e.classList].slice(0, 4).join('.')}${e.dataset.testid ? ` [${e.dataset.testid}]` : ''}`);
  });
}
