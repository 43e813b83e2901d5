import { invoke } from '../commands/bridge.js';

export const platform = () => invoke('plugin:os|platform', {});
