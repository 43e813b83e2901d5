import { Tooltip as Primitive } from 'bits-ui';

export const Provider = Primitive.Provider;
export const Root = Primitive.Root;
export const Trigger = Primitive.Trigger;
export { default as Content } from './tooltip-content.svelte';
