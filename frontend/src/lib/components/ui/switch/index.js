export { default as Switch } from './switch.svelte';
export { switchThumbClass, switchTrackClass } from './switch-classes.js';
