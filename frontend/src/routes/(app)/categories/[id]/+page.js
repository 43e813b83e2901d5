import { selectCategoryById, selectCategoryKeywords } from '$lib/commands/index.js';
import { findByRouteId, parseRouteId } from '$lib/route-id.js';

// Detail addresses are known only at run time; index.html answers them.
export const prerender = false;

// The category and its keywords are read before the page shows, both at
// once; the route id "null" names no category and asks for nothing.
export async function load({ params }) {
  if (params.id === 'null') return { id: params.id, category: null, keywords: [] };
  const [category, keywords] = await Promise.all([
    findByRouteId(params.id, selectCategoryById),
    selectCategoryKeywords(parseRouteId(params.id)),
  ]);
  return { id: params.id, category, keywords };
}
