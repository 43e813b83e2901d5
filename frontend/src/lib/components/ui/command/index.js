export { default as Root } from './command.svelte';
export { default as Input } from './command-input.svelte';
export { default as List } from './command-list.svelte';
export { default as Empty } from './command-empty.svelte';
export { default as Group } from './command-group.svelte';
export { default as Item } from './command-item.svelte';
