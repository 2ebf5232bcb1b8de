// Finishes the browser build's site folder after Emscripten's link: the app's manifest and
// icons, the service worker stamped with this build's version, the file sizes the page's
// progress bar counts against, and a .br and a .gz copy beside each file worth compressing.
//
//   node web/site.mjs SITE_DIR
import { createHash } from 'node:crypto';
import { copyFileSync, readdirSync, readFileSync, statSync, unlinkSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants, deflateSync, gzipSync } from 'node:zlib';

const here = dirname(fileURLToPath(import.meta.url));
const site = process.argv[2];
if (!site) {
  console.error('usage: node web/site.mjs SITE_DIR');
  process.exit(2);
}

// The icon: the desktop build's own SVG (rounded rectangles and circles), drawn at the sizes
// a home screen asks for.
function crc32(buf) {
  let c = ~0;
  for (const b of buf) {
    c ^= b;
    for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}
function png(size, rgba) {
  const chunk = (type, data) => {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, 'latin1');
    data.copy(out, 8);
    out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
  };
  const head = Buffer.alloc(13);
  head.writeUInt32BE(size, 0);
  head.writeUInt32BE(size, 4);
  head[8] = 8;
  head[9] = 6;  // 8-bit RGBA
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y++) rgba.copy(rows, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', head),
    chunk('IDAT', deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}
function drawIcon(svg, size) {
  const num = (tag, name, def = 0) => Number((tag.match(new RegExp(`\\b${name}="([^"]+)"`)) || [])[1] ?? def);
  const shapes = [...svg.matchAll(/<(rect|circle)\b[^>]*>/g)].map(([tag, kind]) => {
    const fill = tag.match(/fill="#([0-9a-fA-F]{6})"/)[1];
    const colour = [0, 2, 4].map((i) => parseInt(fill.slice(i, i + 2), 16));
    if (kind === 'circle') {
      const cx = num(tag, 'cx'), cy = num(tag, 'cy'), r = num(tag, 'r');
      return { colour, inside: (x, y) => (x - cx) ** 2 + (y - cy) ** 2 <= r * r };
    }
    const x0 = num(tag, 'x'), y0 = num(tag, 'y'), w = num(tag, 'width'), h = num(tag, 'height');
    const r = Math.min(num(tag, 'rx'), w / 2, h / 2);
    return {
      colour,
      inside: (x, y) => {
        if (x < x0 || y < y0 || x > x0 + w || y > y0 + h) return false;
        const dx = Math.max(x0 + r - x, 0, x - (x0 + w - r)), dy = Math.max(y0 + r - y, 0, y - (y0 + h - r));
        return dx * dx + dy * dy <= r * r;
      },
    };
  });
  const box = num(svg, 'width', 256);
  const out = Buffer.alloc(size * size * 4);
  const n = 4;  // samples per pixel edge
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      const sum = [0, 0, 0, 0];
      for (let sy = 0; sy < n; sy++) {
        for (let sx = 0; sx < n; sx++) {
          const x = ((px + (sx + 0.5) / n) * box) / size, y = ((py + (sy + 0.5) / n) * box) / size;
          let c = null;
          for (const s of shapes) if (s.inside(x, y)) c = s.colour;
          if (c) {
            sum[0] += c[0];
            sum[1] += c[1];
            sum[2] += c[2];
            sum[3] += 255;
          }
        }
      }
      const a = sum[3] / (n * n), k = sum[3] ? 255 / sum[3] : 0;
      out.set([sum[0] * k, sum[1] * k, sum[2] * k, a].map(Math.round), (py * size + px) * 4);
    }
  }
  return png(size, out);
}

const svg = readFileSync(join(here, '..', 'packaging', 'busgame.svg'), 'utf8');
writeFileSync(join(site, 'icon.svg'), svg);
for (const size of [192, 512]) writeFileSync(join(site, `icon-${size}.png`), drawIcon(svg, size));
copyFileSync(join(here, 'manifest.webmanifest'), join(site, 'manifest.webmanifest'));

// The progress bar counts the bytes of the code and the data as they arrive, after the
// browser has decompressed them.
const sizes = { 'busgame.wasm': statSync(join(site, 'busgame.wasm')).size, 'busgame.data': statSync(join(site, 'busgame.data')).size };
const indexPath = join(site, 'index.html');
const index = readFileSync(indexPath, 'utf8');
const marker = /var gameFiles = \{[^}]*\}; \/\/ BUSGAME_FILE_SIZES/;
if (!marker.test(index)) {
  console.error(`site: ${indexPath} has no file-size line to fill in`);
  process.exit(1);
}
writeFileSync(indexPath, index.replace(marker, `var gameFiles = ${JSON.stringify(sizes)};`));

// The version is the content of every file the service worker keeps.
const hash = createHash('sha256');
const keep = readdirSync(site).filter((f) => !/\.(gz|br)$/.test(f) && f !== 'sw.js').sort();
for (const f of keep) hash.update(f).update(readFileSync(join(site, f)));
const version = hash.digest('hex').slice(0, 16);
writeFileSync(join(site, 'sw.js'), readFileSync(join(here, 'sw.js'), 'utf8').replace('BUSGAME_SITE_VERSION', version));

// Pre-compressed copies, beside each file that shrinks.
let raw = 0, gz = 0, br = 0;
for (const f of readdirSync(site).sort()) {
  const path = join(site, f);
  if (/\.(gz|br)$/.test(f) || !statSync(path).isFile()) continue;
  const body = readFileSync(path);
  raw += body.length;
  const compressible = /\.(html|js|wasm|data|webmanifest|svg|json)$/.test(f) && body.length > 1024;
  for (const suffix of ['.gz', '.br']) try { unlinkSync(path + suffix); } catch { /* none yet */ }
  if (!compressible) {
    gz += body.length;
    br += body.length;
    continue;
  }
  const g = gzipSync(body, { level: 9 });
  const b = brotliCompressSync(body, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: body.length },
  });
  writeFileSync(path + '.gz', g);
  writeFileSync(path + '.br', b);
  gz += g.length;
  br += b.length;
}
const kib = (n) => `${Math.round(n / 1024)} KiB`;
console.log(`browser site ${version}: ${kib(raw)} raw, ${kib(gz)} gzip, ${kib(br)} brotli`);
