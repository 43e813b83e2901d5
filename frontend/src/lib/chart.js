// Colours and axis labels of the line charts.

const KIND_COLOURS = {
  productive: 'var(--vis-color0)',
  focus: 'var(--vis-color1)',
  unproductive: 'var(--vis-color2)',
  neutral: 'var(--vis-color3)',
};

// The theme's chart colour of a kind of time, or undefined for anything
// else.
export function productivityColor(kind) {
  return Object.hasOwn(KIND_COLOURS, kind) ? KIND_COLOURS[kind] : undefined;
}

// The kind of a keyword's productivity flag: true, false or null (neutral).
export function productivityKind(isProductive) {
  if (isProductive === true) return 'productive';
  if (isProductive === false) return 'unproductive';
  return 'neutral';
}

const shortDate = new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric', year: 'numeric' });

// An axis value read as an instant: "Sep 4, 2024".
export function shortDateFormat(value) {
  return shortDate.format(new Date(value));
}
