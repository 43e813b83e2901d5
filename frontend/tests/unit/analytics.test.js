import { describe, expect, it, vi } from 'vitest';
import { enableAutoPageviews, pageViewEvent } from '../../src/lib/analytics.js';

// A window with just what the client touches.
function fakeWindow() {
  const listeners = {};
  const win = {
    location: { href: 'tamolu://localhost/' },
    document: { referrer: '' },
    innerWidth: 1200,
    history: {
      pushState(_state, _title, url) {
        win.location.href = `tamolu://localhost${url}`;
      },
      replaceState(_state, _title, url) {
        win.location.href = `tamolu://localhost${url}`;
      },
    },
    addEventListener: (name, fn) => (listeners[name] = fn),
    fetch: vi.fn(() => Promise.resolve({})),
    fire: (name) => listeners[name]?.(),
  };
  return win;
}

const sentUrls = (win) => win.fetch.mock.calls.map(([, init]) => JSON.parse(init.body).u);

describe('page views', () => {
  it('sends the event members in order with a text/plain body', () => {
    const win = fakeWindow();
    win.document.referrer = 'https://example.org/';
    expect(Object.entries(pageViewEvent(win, 'app.example'))).toEqual([
      ['n', 'pageview'],
      ['u', 'tamolu://localhost/'],
      ['d', 'app.example'],
      ['r', 'https://example.org/'],
      ['w', 1200],
      ['h', 0],
    ]);
    expect(pageViewEvent(fakeWindow(), 'x').r).toBeNull();
  });

  it('sends one at start, one per new entry and per back step, none for a replaced entry', () => {
    const win = fakeWindow();
    enableAutoPageviews(win, 'https://stats.example/', 'app.example');
    win.history.replaceState({}, '', '/');
    win.history.pushState({}, '', '/reports');
    win.location.href = 'tamolu://localhost/';
    win.fire('popstate');
    expect(sentUrls(win)).toEqual(['tamolu://localhost/', 'tamolu://localhost/reports', 'tamolu://localhost/']);
    const [endpoint, init] = win.fetch.mock.calls[0];
    expect(endpoint).toBe('https://stats.example/api/event');
    expect(init.method).toBe('POST');
    expect(init.headers['Content-Type']).toBe('text/plain');
  });

  it('sends nothing without a host and survives a failing send', async () => {
    const quiet = fakeWindow();
    enableAutoPageviews(quiet, '', 'app.example');
    quiet.history.pushState({}, '', '/reports');
    expect(quiet.fetch).not.toHaveBeenCalled();

    const failing = fakeWindow();
    failing.fetch = vi.fn(() => Promise.reject(new Error('offline')));
    enableAutoPageviews(failing, 'https://stats.example', 'app.example');
    failing.history.pushState({}, '', '/keywords');
    expect(failing.fetch).toHaveBeenCalledTimes(2);
    await Promise.resolve();
  });
});
