// Self-update through the updater plugin.
import { invoke } from '../commands/bridge.js';

export class Update {
  constructor(record) {
    this.rid = record.rid;
    this.available = record.available;
    this.currentVersion = record.currentVersion;
    this.version = record.version;
    this.date = record.date;
    this.body = record.body;
  }

  async downloadAndInstall() {
    await invoke('plugin:updater|download_and_install', { rid: this.rid });
  }
}

// What check answers in a build that names no update source: there is
// nothing to ask, and the program is not therefore up to date.
export const NOT_SET_UP = Object.freeze({ setUp: false });

// An Update when the feed offers a newer version, NOT_SET_UP in a build
// without an update source, null otherwise.
export async function check() {
  const record = await invoke('plugin:updater|check', {});
  if (!record) return null;
  if (record.setUp === false) return NOT_SET_UP;
  return new Update(record);
}
