import { Dialog as Primitive } from 'bits-ui';

export const Root = Primitive.Root;
export const Trigger = Primitive.Trigger;
export const Close = Primitive.Close;
export const Portal = Primitive.Portal;
export { default as Overlay } from './dialog-overlay.svelte';
export { default as Content } from './dialog-content.svelte';
export { default as Header } from './dialog-header.svelte';
export { default as Footer } from './dialog-footer.svelte';
export { default as Title } from './dialog-title.svelte';
export { default as Description } from './dialog-description.svelte';
