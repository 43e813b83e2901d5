import { Select as Primitive } from 'bits-ui';

export const Root = Primitive.Root;
export { default as Trigger } from './select-trigger.svelte';
export { default as Content } from './select-content.svelte';
export { default as Item } from './select-item.svelte';
