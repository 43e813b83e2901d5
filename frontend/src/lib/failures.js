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
