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
// coloured ones.
export function keywordBadgeClass(isProductive) {
  if (isProductive === true) return 'border-productive bg-productive text-[rgb(19_78_74)]';
  if (isProductive === false) return 'border-unproductive bg-unproductive text-[rgb(136_19_55)]';
  return 'bg-muted text-muted-foreground';
}
