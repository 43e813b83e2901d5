import { Tooltip as Primitive } from 'bits-ui';

export const Provider = Primitive.Provider;
export { default as Root } from './tooltip.svelte';
export const Trigger = Primitive.Trigger;
export { default as Content } from './tooltip-content.svelte';
