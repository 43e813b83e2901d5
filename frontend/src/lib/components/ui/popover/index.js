import { Popover as Primitive } from 'bits-ui';

export { default as Root } from './popover.svelte';
export const Trigger = Primitive.Trigger;
export const Close = Primitive.Close;
export { default as Content } from './popover-content.svelte';
