import { afterEach, describe, expect, it } from 'vitest';
import { setBridge } from '../../src/lib/commands/bridge.js';
import { LazyStore } from '../../src/lib/shell/store.js';

// A store plugin over a plain object; `failLoads` refusals first.
function fakeStorePlugin(failLoads = 0) {
  const values = {};
  const calls = [];
  setBridge({
    invoke: async (cmd, args) => {
      calls.push(cmd);
      switch (cmd) {
        case 'plugin:store|load':
          if (failLoads-- > 0) throw 'store file unreadable';
          return 7;
        case 'plugin:store|get':
          return Object.hasOwn(values, args.key) ? [values[args.key], true] : [null, false];
        case 'plugin:store|set':
          values[args.key] = args.value;
          return null;
        case 'plugin:store|save':
          return null;
        default:
          throw `${cmd} not allowed`;
      }
    },
  });
  return { values, calls };
}

afterEach(() => setBridge(null));

describe('LazyStore', () => {
  it('opens the file once and tells an absent key from a stored null', async () => {
    const { calls } = fakeStorePlugin();
    const store = new LazyStore('.settings');
    expect(await store.get('donationPopupCompleted')).toBeUndefined();
    await store.set('donationPopupCompleted', null);
    expect(await store.get('donationPopupCompleted')).toBeNull();
    await store.set('donationPopupCompleted', true);
    await store.save();
    expect(await store.get('donationPopupCompleted')).toBe(true);
    expect(calls.filter((c) => c === 'plugin:store|load')).toHaveLength(1);
  });

  it('rejects with the native text when the file cannot be opened, and tries again later', async () => {
    fakeStorePlugin(1);
    const store = new LazyStore('.settings');
    await expect(store.get('x')).rejects.toBe('store file unreadable');
    expect(await store.get('x')).toBeUndefined();
  });
});
