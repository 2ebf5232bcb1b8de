// The site's server: pre-compressed copies for the browsers that take them, and a file that
// cannot be read, or is gone, costs one error answer and never the server.
//
//   node web/serve.test.mjs
import assert from 'node:assert/strict';
import { chmodSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { brotliCompressSync, gzipSync } from 'node:zlib';
import { serve } from './serve.mjs';

let dir, server, port;
const big = Buffer.alloc(200000, 'bus ');

function get(path, headers = {}) {
  return new Promise((ok, fail) => {
    const req = request({ host: '127.0.0.1', port, path, headers }, (res) => {
      const parts = [];
      res.on('data', (c) => parts.push(c));
      res.on('end', () => ok({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
      res.on('error', fail);
    });
    req.on('error', fail);
    req.end();
  });
}

before(async () => {
  dir = mkdtempSync(join(tmpdir(), 'busgame-serve-'));
  writeFileSync(join(dir, 'index.html'), '<p>bus</p>');
  writeFileSync(join(dir, 'game.wasm'), big);
  writeFileSync(join(dir, 'game.wasm.gz'), gzipSync(big));
  writeFileSync(join(dir, 'game.wasm.br'), brotliCompressSync(big));
  writeFileSync(join(dir, 'locked.js'), 'x');
  chmodSync(join(dir, 'locked.js'), 0);
  symlinkSync('/proc/1/mem', join(dir, 'other.data'));  // refused to open, or fails to read
  symlinkSync('/proc/self/mem', join(dir, 'self.data'));  // opens, and its first read fails
  writeFileSync(join(dir, 'gone.txt'), 'soon gone');
  symlinkSync(join(dir, 'gone.txt'), join(dir, 'link.txt'));
  rmSync(join(dir, 'gone.txt'));
  server = await serve(dir, 0);
  port = server.address().port;
});
after(() => {
  server.close();
  rmSync(dir, { recursive: true, force: true });
});

test('each browser gets the best copy it takes, the same bytes once decoded', async () => {
  const cases = [
    ['br, gzip, deflate', 'br'],
    ['gzip', 'gzip'],
    ['gzip;q=0, br;q=0', undefined],
    ['', undefined],
  ];
  for (const [accept, encoding] of cases) {
    const r = await get('/game.wasm', accept ? { 'Accept-Encoding': accept } : {});
    assert.equal(r.status, 200, accept);
    assert.equal(r.headers['content-encoding'], encoding, accept);
    assert.equal(r.headers['content-type'], 'application/wasm');
    assert.match(r.headers.vary, /Accept-Encoding/);
    assert.equal(Number(r.headers['content-length']), r.body.length);
    const { brotliDecompressSync, gunzipSync } = await import('node:zlib');
    const plain = encoding === 'br' ? brotliDecompressSync(r.body) : encoding === 'gzip' ? gunzipSync(r.body) : r.body;
    assert.ok(plain.equals(big), accept);
  }
  const first = await get('/game.wasm', { 'Accept-Encoding': 'br' });
  const again = await get('/game.wasm', { 'Accept-Encoding': 'br', 'If-None-Match': first.headers.etag });
  assert.equal(again.status, 304, 'what the browser has is not sent again');
  assert.equal(again.body.length, 0);
  const other = await get('/game.wasm', { 'Accept-Encoding': 'gzip', 'If-None-Match': first.headers.etag });
  assert.equal(other.status, 200, 'another encoding is another copy');
  const page = await get('/', { 'Accept-Encoding': 'br' });
  assert.equal(page.status, 200);
  assert.equal(page.headers['content-encoding'], undefined, 'no copy, so the file itself');
  assert.equal(page.body.toString(), '<p>bus</p>');
});

test('a file that cannot be read, or is gone, gets an error answer and the server goes on', async () => {
  const cases = [
    // Root reads a file whatever its mode; everyone else is refused it.
    ['/locked.js', process.getuid?.() === 0 ? [200] : [403]],
    ['/other.data', [403, 500]],
    ['/self.data', [500]],
    ['/link.txt', [404]],
    ['/missing.js', [404]],
    ['/%2e%2e/%2e%2e/etc/passwd', [403, 404]],
    ['/%E0%A4%A', [400]],
  ];
  for (const [path, statuses] of cases) {
    const r = await get(path, { 'Accept-Encoding': 'gzip, br' });
    assert.ok(statuses.includes(r.status), `${path}: ${r.status}`);
    const still = await get('/');
    assert.equal(still.status, 200, `the server answers after ${path}`);
  }
});
