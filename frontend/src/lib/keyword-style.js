// The colour code of a keyword's productivity on its borders and badges:
// teal for productive, rose for unproductive, the muted text colour for
// neutral (the colours themselves are the theme's, app.css). Class names are
// written out whole so that the style sheet keeps them.
const BORDERS = {
  r: { true: 'border-r-productive', false: 'border-r-unproductive', null: 'border-r-neutral' },
  b: { true: 'border-b-productive', false: 'border-b-unproductive', null: 'border-b-neutral' },
};

export function productivityBorder(isProductive, side) {
  return BORDERS[side][String(isProductive ?? null)];
}

// Badge colours of a keyword by its productivity, with dark text on the
// coloured ones. The badges' text is small: the rose one's text is the
// darkest rose and the muted one's takes a touch of the foreground colour,
// as the lighter ones are too faint to read on their backgrounds.
export function keywordBadgeClass(isProductive) {
  if (isProductive === true) return 'border-productive bg-productive text-[rgb(19_78_74)]';
  if (isProductive === false) return 'border-unproductive bg-unproductive text-[rgb(76_5_25)]';
  return 'bg-muted text-[color-mix(in_srgb,hsl(var(--muted-foreground))_88%,hsl(var(--foreground)))]';
}
