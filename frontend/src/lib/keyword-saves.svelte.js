// How the keyword page stores the keyword it edits in place: every change is
// saved as the record stands when its turn comes, one save at a time in the
// order of the changes, so the stored record always ends with the values of
// the last change. The name, typed in a field that saves after a pause, goes
// through `storeName` and `restoreName`.
import { serialQueue } from './async.js';
import { updateKeywords } from './commands/index.js';

// The pause after the last keystroke before a new name is saved: the
// prefixes of a word being typed never become live keywords.
export const RENAME_PAUSE_MS = 500;

// `current()` gives the record on the page, null while none is loaded;
// `onchange()` follows every change saved (the page asks for its activity
// again).
export function keywordSaves(current, onchange) {
  const enqueue = serialQueue();
  // The keyword text last stored.
  let storedName = null;

  // Stores the record as it stands when its turn comes. A name the native
  // side refuses goes back to the stored one, so later edits of the other
  // fields are not refused with it; `rename` tells the save of a new name.
  function save(rename = false) {
    const record = current();
    if (!record) return null;
    return enqueue(async () => {
      const sent = $state.snapshot(record);
      try {
        await updateKeywords([sent]);
        if (record === current()) storedName = sent.keyword;
      } catch (error) {
        if (rename && record === current() && record.keyword === sent.keyword) record.keyword = storedName;
        throw error;
      }
    });
  }

  return {
    // A record just loaded is stored once as loaded.
    opened(record) {
      storedName = record.keyword;
      save()?.catch((error) => console.error(error));
    },
    // `edit(record)` changes the record, which is then saved.
    change(edit) {
      const record = current();
      if (!record) return;
      edit(record);
      save()?.catch((error) => console.error(error));
      onchange();
    },
    // The name field's text, saved as the record's keyword; a text already
    // stored sends nothing.
    storeName(text) {
      const record = current();
      if (!record) return null;
      if (text === storedName && record.keyword === text) return Promise.resolve();
      record.keyword = text;
      const saved = save(true);
      onchange();
      return saved;
    },
    // Escape gives the keyword back the name it had when the field opened,
    // stored again when a pause had already saved a typed one.
    restoreName(before) {
      const record = current();
      if (!record) return;
      if (record.keyword !== before || storedName !== before) {
        record.keyword = before;
        save(true)?.catch((error) => console.error(error));
      }
    },
  };
}
