import { describe, expect, it } from 'vitest';
import { resolveAsset } from '../browser/server.js';

const keys = new Set(['/index.html', '/categories.html', '/macos/accessibility.html', '/_app/version.json', '/a b.txt']);
const exists = (k) => keys.has(k);

describe('resolveAsset', () => {
  it.each([
    ['/', '/index.html'],
    ['', '/index.html'],
    ['/categories', '/categories.html'],
    ['/categories/', '/categories.html'],
    ['/categories/12', '/index.html'],
    ['/macos/accessibility', '/macos/accessibility.html'],
    ['/_app/version.json', '/_app/version.json'],
    ['/a%20b.txt', '/a b.txt'],
    ['/no/such/page', '/index.html'],
    ['/%E0%A4%A', '/index.html'],
  ])('%j is answered by %j', (path, key) => {
    expect(resolveAsset(path, exists)).toBe(key);
  });

  it('tries the folder index before the fallback', () => {
    const withFolder = (k) => k === '/docs/index.html' || k === '/index.html';
    expect(resolveAsset('/docs/', withFolder)).toBe('/docs/index.html');
  });
});
