// The main window, the only window the front end runs in.
import { invoke } from '../commands/bridge.js';

const label = 'main';

export const isVisible = () => invoke('plugin:window|is_visible', { label });
export const minimize = () => invoke('plugin:window|minimize', { label });
export const hide = () => invoke('plugin:window|hide', { label });
// Lets the window manager move the window while the pointer is held down.
export const startDragging = () => invoke('plugin:window|start_dragging', { label });
