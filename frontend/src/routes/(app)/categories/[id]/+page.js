// Detail addresses are known only at run time; index.html answers them.
export const prerender = false;

// The page reads the id itself, exactly as written in the address.
export function load({ params }) {
  return { id: params.id };
}
