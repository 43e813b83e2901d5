// The colour code of a keyword's productivity on its borders: teal for
// productive, rose for unproductive, the muted text colour for neutral.
// Class names are written out whole so that the style sheet keeps them.
const BORDERS = {
  r: { true: 'border-r-productive', false: 'border-r-unproductive', null: 'border-r-muted-foreground' },
  b: { true: 'border-b-productive', false: 'border-b-unproductive', null: 'border-b-muted-foreground' },
};

export function productivityBorder(isProductive, side) {
  return BORDERS[side][String(isProductive ?? null)];
}
