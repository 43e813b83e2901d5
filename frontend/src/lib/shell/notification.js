// System notifications through the notification plugin.
import { invoke } from '../commands/bridge.js';

// Once the web view itself has decided the permission, its answer stands;
// while it is undecided the plugin knows.
export async function isPermissionGranted() {
  const web = typeof window !== 'undefined' ? window.Notification : undefined;
  if (web && web.permission !== 'default') return web.permission === 'granted';
  return (await invoke('plugin:notification|is_permission_granted', {})) === true;
}

// "granted", "denied" or "default".
export function requestPermission() {
  return invoke('plugin:notification|request_permission', {});
}

export async function sendNotification({ title, body }) {
  await invoke('plugin:notification|notify', { options: { title, body } });
}
