import { invoke } from '../commands/bridge.js';

export async function relaunch() {
  await invoke('plugin:process|restart', {});
}
