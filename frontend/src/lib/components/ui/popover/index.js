import { Popover as Primitive } from 'bits-ui';

export const Root = Primitive.Root;
export const Trigger = Primitive.Trigger;
export const Close = Primitive.Close;
export { default as Content } from './popover-content.svelte';
