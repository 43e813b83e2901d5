import { error } from '@sveltejs/kit';

// The native side's answer for an id that no row has.
const NO_ROWS = 'Query returned no rows';

// The id of a details address ("/categories/12"): a decimal integer, or
// NaN for anything else, which the native side refuses as an argument.
export function parseRouteId(text) {
  return /^-?\d+$/.test(String(text)) ? Number(text) : NaN;
}

// The item a details address names, read with `fetch(id)`; an address whose
// id is no number, or one that no item has, is the not-found page rather than
// an empty details page that edits nothing.
export async function findByRouteId(text, fetch) {
  const id = parseRouteId(text);
  if (!Number.isSafeInteger(id)) error(404, 'Not Found');
  try {
    return await fetch(id);
  } catch (failure) {
    if (String(failure) === NO_ROWS) error(404, 'Not Found');
    throw failure;
  }
}
