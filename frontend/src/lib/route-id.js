// The id of a details address ("/categories/12"): a decimal integer, or
// NaN for anything else, which the native side refuses as an argument.
export function parseRouteId(text) {
  return /^-?\d+$/.test(String(text)) ? Number(text) : NaN;
}
