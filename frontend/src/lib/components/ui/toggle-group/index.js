export { default as Root } from './toggle-group.svelte';
export { default as Item } from './toggle-group-item.svelte';
