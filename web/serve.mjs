// Serves the browser build on 127.0.0.1 only: a phone on the same machine's network reaches
// it through a tunnel or a reverse proxy the player sets up, never by our choice.
//
// The build puts a .br and a .gz copy beside each large file; a browser that takes one gets
// it, so the game comes over the wire at a third of its size.
import { createServer } from 'node:http';
import { open } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml',
};

// The encodings the request takes, best first, of those we keep copies for.
function encodings(req) {
  const accept = String(req.headers['accept-encoding'] || '');
  const takes = (name) => accept.split(',').some((p) => {
    const [token, ...params] = p.trim().split(';');
    const q = params.find((x) => x.trim().startsWith('q='));
    return token.trim() === name && !(q && Number(q.trim().slice(2)) === 0);
  });
  return [['br', '.br'], ['gzip', '.gz']].filter(([name]) => takes(name));
}

// An open file and its size, or null when there is no such regular file. Opened before its
// size is read, so that a file removed or replaced meanwhile is still the one sent.
async function openFile(path) {
  let fh;
  try {
    fh = await open(path, 'r');
    const st = await fh.stat();
    if (st.isFile()) return { fh, size: st.size, mtime: st.mtimeMs };
  } catch (e) {
    if (fh) await fh.close().catch(() => {});
    if (e.code === 'ENOENT' || e.code === 'ENOTDIR' || e.code === 'EISDIR') return null;
    throw e;
  }
  await fh.close();
  return null;
}

function fail(res, status) {
  if (!res.headersSent) res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8' }).end(`${status}\n`);
  else res.destroy();
}

async function answer(base, req, res) {
  let path;
  try {
    path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  } catch {
    res.writeHead(400).end();
    return;
  }
  if (path.endsWith('/')) path += 'index.html';
  const file = normalize(join(base, path));
  // Only files of the build itself: no way out of its folder.
  if (file !== base && !file.startsWith(base + sep)) {
    res.writeHead(403).end();
    return;
  }
  const type = types[extname(file)] || 'application/octet-stream';
  let found = null;
  let encoding = null;
  for (const [name, suffix] of encodings(req)) {
    found = await openFile(file + suffix);
    if (found) {
      encoding = name;
      break;
    }
  }
  if (!found) found = await openFile(file);
  if (!found) {
    res.writeHead(404).end();
    return;
  }
  // The browser asks again each time (no-cache) and gets "not modified" for what it has.
  const etag = `"${found.size.toString(36)}-${Math.round(found.mtime).toString(36)}${encoding ? '-' + encoding : ''}"`;
  const headers = { 'Content-Type': type, 'Content-Length': found.size, 'Cache-Control': 'no-cache', ETag: etag };
  if (encoding) headers['Content-Encoding'] = encoding;
  // A cache between us and the browser keeps each encoding apart.
  headers.Vary = 'Accept-Encoding';
  if (String(req.headers['if-none-match'] || '').split(/\s*,\s*/).includes(etag)) {
    await found.fh.close();
    delete headers['Content-Length'];
    res.writeHead(304, headers).end();
    return;
  }
  if (req.method === 'HEAD') {
    await found.fh.close();
    res.writeHead(200, headers).end();
    return;
  }
  // The first read is made before the answer starts, so that a file that cannot be read
  // after all (a bad disk, a special file) gets an error status; a later failure can only
  // cut the connection. Either way it ends this answer only.
  const first = Buffer.alloc(Math.max(1, Math.min(found.size, 1 << 16)));
  let got;
  try {
    got = (await found.fh.read(first, 0, first.length, 0)).bytesRead;
  } catch (e) {
    await found.fh.close().catch(() => {});
    throw e;
  }
  res.writeHead(200, headers);
  if (got >= found.size || got === 0) {
    await found.fh.close();
    res.end(first.subarray(0, Math.min(got, found.size)));
    return;
  }
  res.write(first.subarray(0, got));
  const stream = found.fh.createReadStream({ start: got, end: found.size - 1 });
  stream.on('error', (e) => {
    console.error(`serve: ${path}: ${e.message}`);
    res.destroy();
  });
  stream.pipe(res);
}

export function serve(root, port, host = '127.0.0.1') {
  const base = resolve(root);
  const server = createServer((req, res) => {
    answer(base, req, res).catch((e) => {
      console.error(`serve: ${req.url}: ${e.message}`);
      fail(res, e.code === 'EACCES' || e.code === 'EPERM' ? 403 : 500);
    });
  });
  return new Promise((ok, failed) => {
    server.once('error', failed);
    server.listen(port, host, () => ok(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const root = process.argv[2] || 'build-web/site';
  const port = Number(process.argv[3] || 8080);
  if (!Number.isInteger(port) || port < 1 || port > 65535) {
    console.error(`serve: the port must be 1-65535, not "${process.argv[3]}"`);
    process.exit(2);
  }
  await serve(root, port);
  console.log(`City Bus Driver: http://127.0.0.1:${port}/`);
}
