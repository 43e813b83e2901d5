import { invoke } from '../commands/bridge.js';

export const getVersion = () => invoke('plugin:app|version', {});
