// Page views for the vendor's analytics endpoint: one at start, then one
// per new history entry and per back or forward step. Replacing the current
// entry (the router's first navigation does) sends nothing.

export function pageViewEvent(win, domain) {
  return {
    n: 'pageview',
    u: win.location.href,
    d: domain,
    r: win.document.referrer || null,
    w: win.innerWidth,
    h: 0,
  };
}

function send(win, host, domain) {
  const endpoint = `${host.replace(/\/+$/, '')}/api/event`;
  try {
    win
      .fetch(endpoint, {
        method: 'POST',
        headers: { 'Content-Type': 'text/plain' },
        body: JSON.stringify(pageViewEvent(win, domain)),
      })
      .catch(() => {});
  } catch {
    // A send that cannot even start is dropped like a failed one.
  }
}

// Starts automatic page views on `win` and sends the first one. An empty
// host leaves everything untouched. Lives for the whole run.
export function enableAutoPageviews(win, host, domain) {
  if (!host) return;
  const history = win.history;
  const pushState = history.pushState;
  history.pushState = function (...args) {
    pushState.apply(this, args);
    send(win, host, domain);
  };
  win.addEventListener('popstate', () => send(win, host, domain));
  send(win, host, domain);
}
