// The settings store: a JSON file in the program's data folder, reached
// through the store plugin. The file is opened on the first call, so a page
// can hold the object before the native side has answered anything.
import { invoke } from '../commands/bridge.js';

export class LazyStore {
  constructor(path) {
    this.path = path;
    this.rid = null;
  }

  // Opens the file once; a failed open is tried again on the next call.
  resource() {
    if (!this.rid) {
      this.rid = invoke('plugin:store|load', { path: this.path }).catch((error) => {
        this.rid = null;
        throw error;
      });
    }
    return this.rid;
  }

  // The stored value, or undefined when the key is absent.
  async get(key) {
    const rid = await this.resource();
    const [value, exists] = await invoke('plugin:store|get', { rid, key });
    return exists ? value : undefined;
  }

  async set(key, value) {
    const rid = await this.resource();
    await invoke('plugin:store|set', { rid, key, value });
  }

  async delete(key) {
    const rid = await this.resource();
    return invoke('plugin:store|delete', { rid, key });
  }

  async save() {
    const rid = await this.resource();
    await invoke('plugin:store|save', { rid });
  }
}
