import { LazyStore } from '$lib/shell/store.js';

// Everything renders in the web view; the build only writes empty start
// shells for the routes.
export const ssr = false;
export const prerender = true;

// One store object over ".settings" for the whole run, shared by every page.
let persistentStore;

export function load() {
  persistentStore ??= new LazyStore('.settings');
  return { persistentStore };
}
