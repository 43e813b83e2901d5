// How a failed save is told to the user: a name another row already has is
// shown beside its field; any other failure (a locked database, a lost
// file) is an error toast with the native side's own text.
import { toast } from 'svelte-sonner';
import { SOMETHING_WENT_WRONG } from './commands/index.js';

// The native side's refusals of a name that is taken: a keyword text
// another keyword has, a category name another category has.
const TAKEN = [/UNIQUE constraint failed/, /^Execute returned results/];

export function isNameTaken(error) {
  const text = String(error);
  return TAKEN.some((pattern) => pattern.test(text));
}

export function showFailure(error) {
  toast.error(SOMETHING_WENT_WRONG, { description: String(error) });
}

// A name with nothing but blanks is refused by the native side as well
// ("... must not be empty or blank"); the page says so before sending.
export const BLANK_NAME = 'A name cannot be blank.';

export const isBlank = (text) => String(text ?? '').trim() === '';

export const isBlankRefusal = (error) => /must not be empty or blank$/.test(String(error));

// For a field that opens to be typed in at once.
export function focusOnMount(element) {
  element.focus();
  element.select?.();
}
