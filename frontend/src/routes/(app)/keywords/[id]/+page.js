import { selectKeywordById } from '$lib/commands/index.js';
import { findByRouteId } from '$lib/route-id.js';

// Detail addresses are known only at run time; index.html answers them.
export const prerender = false;

// The keyword is read before the page shows; the page keeps the id exactly
// as written in the address.
export async function load({ params }) {
  return { id: params.id, keyword: await findByRouteId(params.id, selectKeywordById) };
}
