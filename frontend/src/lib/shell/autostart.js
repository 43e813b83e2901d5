// Start with the system.
import { invoke } from '../commands/bridge.js';

export const isEnabled = () => invoke('plugin:autostart|is_enabled', {});
export const enable = () => invoke('plugin:autostart|enable', {}).then(() => undefined);
export const disable = () => invoke('plugin:autostart|disable', {}).then(() => undefined);
