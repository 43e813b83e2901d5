// The document title of each page, which screen readers announce and the
// window list shows: the page's name, then the program's.
const NAMES = {
  '/(app)': 'Home',
  '/(app)/reports': 'Reports',
  '/(app)/categories': 'Categories',
  '/(app)/categories/[id]': 'Category',
  '/(app)/keywords': 'Keywords',
  '/(app)/keywords/[id]': 'Keyword',
  '/(app)/settings': 'Settings',
  '/macos/accessibility': 'Accessibility Permissions',
};

// `routeId` is the router's route id (null when no route matched), `status`
// the page's status code.
export function pageTitle(routeId, status) {
  const name = status >= 400 ? `Error ${status}` : (NAMES[routeId] ?? null);
  return name ? `${name} – Tamolu` : 'Tamolu';
}
