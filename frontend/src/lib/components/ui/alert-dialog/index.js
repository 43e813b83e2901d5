import { AlertDialog as Primitive } from 'bits-ui';

export const Root = Primitive.Root;
export const Trigger = Primitive.Trigger;
export const Portal = Primitive.Portal;
export { default as Overlay } from './alert-dialog-overlay.svelte';
export { default as Content } from './alert-dialog-content.svelte';
export { default as Header } from './alert-dialog-header.svelte';
export { default as Footer } from './alert-dialog-footer.svelte';
export { default as Title } from './alert-dialog-title.svelte';
export { default as Description } from './alert-dialog-description.svelte';
export { default as Action } from './alert-dialog-action.svelte';
export { default as Cancel } from './alert-dialog-cancel.svelte';
