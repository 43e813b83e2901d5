// The rename of a details page's item: the field opens on the item's name,
// Enter saves, Escape leaves the name as it was, a blank text is never sent,
// and a refused name is said beside the field, which stays open with the
// typed text.
import { BLANK_NAME, isBlank, isBlankRefusal, isNameTaken, showFailure } from './failures.js';

// What a failed save of a name leaves beside the field: the reason for a
// name the native side refuses, or null for any other failure, which is
// shown as a toast instead.
export function refusalReason(error) {
  if (isNameTaken(error)) return 'Already exists';
  if (isBlankRefusal(error)) return BLANK_NAME;
  showFailure(error);
  return null;
}

// `store(text)` saves a typed text and gives the save's promise, or null
// when it sends nothing. With `pause` (milliseconds) the text is also saved
// once typing has paused that long and when the field is left, so the page's
// `store` must keep its saves in order. `oncancel(before)` is told the name
// the field opened with when Escape closes it.
export function nameEditor({ store, pause = null, oncancel = () => {} }) {
  const view = $state({ editing: false, draft: '', error: null });
  let before = null;
  let timer = null;
  // The save under way of the field's text, with that text.
  let pending = null;

  function stopPause() {
    clearTimeout(timer);
    timer = null;
  }

  // Saves the field's text now. Gives the save's promise, the one under way
  // when it already sends this text, or null for nothing to save.
  function commit() {
    stopPause();
    if (!view.editing) return null;
    if (isBlank(view.draft)) {
      view.error = BLANK_NAME;
      return null;
    }
    const text = view.draft;
    if (pending?.text === text) return pending.saved;
    const saved = store(text);
    if (!saved) return null;
    const current = { text, saved };
    pending = current;
    saved
      .catch((error) => {
        console.error(error);
        const reason = refusalReason(error);
        if (reason) view.error = reason;
      })
      .finally(() => {
        if (pending === current) pending = null;
      });
    return saved;
  }

  return {
    get editing() {
      return view.editing;
    },
    get draft() {
      return view.draft;
    },
    get error() {
      return view.error;
    },
    open(name) {
      view.draft = name;
      before = name;
      view.error = null;
      view.editing = true;
    },
    type(text) {
      view.draft = text;
      view.error = null;
      if (pause === null) return;
      stopPause();
      timer = setTimeout(commit, pause);
    },
    leave() {
      if (pause !== null) commit();
    },
    commit,
    // Closes the field once the text is stored; a refused one keeps it open.
    async finish() {
      const saved = commit();
      if (!saved) return;
      try {
        await saved;
        view.editing = false;
      } catch {
        // The reason is shown beside the field, which stays open.
      }
    },
    cancel() {
      stopPause();
      view.editing = false;
      view.error = null;
      if (before !== null) oncancel(before);
    },
    // Another item: the field is closed and a save under way is no longer
    // the field's.
    reset() {
      stopPause();
      view.editing = false;
      view.error = null;
      pending = null;
    },
  };
}
