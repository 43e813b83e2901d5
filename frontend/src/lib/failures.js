// How a failed save is told to the user: a name another row already has is
// shown beside its field; any other failure (a locked database, a lost
// file) is an error toast with the native side's own text.
import { toast } from 'svelte-sonner';
import { SOMETHING_WENT_WRONG } from './commands/index.js';

// What the native side says a refusal is, beside its text (see BRIDGE.md):
// "taken", "blank", "notFound", "busy", "invalid", or "plain" when it names
// none. Told by the kind, never by the text: the same text can come from
// another failure.
export const kindOf = (error) => (typeof error?.kind === 'string' ? error.kind : 'plain');

// A keyword text another keyword has, a category name another category has.
export const isNameTaken = (error) => kindOf(error) === 'taken';

export function showFailure(error) {
  toast.error(SOMETHING_WENT_WRONG, { description: String(error) });
}

// A name with nothing but blanks is refused by the native side as well; the
// page says so before sending.
export const BLANK_NAME = 'A name cannot be blank.';

export const isBlank = (text) => String(text ?? '').trim() === '';

export const isBlankRefusal = (error) => kindOf(error) === 'blank';

// For a field that opens to be typed in at once.
export function focusOnMount(element) {
  element.focus();
  element.select?.();
}
