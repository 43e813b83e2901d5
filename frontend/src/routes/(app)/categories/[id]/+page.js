// Detail addresses are known only at run time; index.html answers them.
export const prerender = false;
