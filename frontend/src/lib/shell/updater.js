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

// An Update when the feed offers a newer version, null otherwise.
export async function check() {
  const record = await invoke('plugin:updater|check', {});
  return record ? new Update(record) : null;
}
