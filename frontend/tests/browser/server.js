// Serves the front end's build over HTTP on 127.0.0.1 the way the program's
// shell answers its web view: one trailing "/" removed, percent-decoded,
// then the path, the path + ".html", the path + "/index.html", and finally
// "/index.html" for everything else.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.json': 'application/json',
  '.txt': 'text/plain',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
};

// The key a request path is answered with, or null when even the fallback
// is missing. `exists` tells whether a key (with its leading "/") exists.
export function resolveAsset(requestPath, exists) {
  let p = requestPath.endsWith('/') ? requestPath.slice(0, -1) : requestPath;
  try {
    p = decodeURIComponent(p);
  } catch {
    // A malformed escape cannot name an asset; the fallback answers it.
    p = '/index.html';
  }
  const key = (k) => (k.startsWith('/') ? k : `/${k}`);
  const tries = p === '' ? ['index.html'] : [p, `${p}.html`, `${p}/index.html`, 'index.html'];
  for (const t of tries) {
    if (exists(key(t))) return key(t);
  }
  return null;
}

export function startServer(root) {
  const base = path.resolve(root);
  const exists = (key) => {
    const file = path.resolve(base, `.${key}`);
    if (file !== base && !file.startsWith(base + path.sep)) return false;
    try {
      return fs.statSync(file).isFile();
    } catch {
      return false;
    }
  };
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const key = resolveAsset(url.pathname, exists);
    if (!key) {
      res.writeHead(404).end();
      return;
    }
    const type = TYPES[path.extname(key)] ?? 'application/octet-stream';
    res.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' });
    res.end(fs.readFileSync(path.resolve(base, `.${key}`)));
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({ origin: `http://127.0.0.1:${port}`, close: () => new Promise((r) => server.close(r)) });
    });
  });
}
