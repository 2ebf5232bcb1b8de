// Keeps a copy of the game in the browser, so that after one visit it starts with no network
// at all, like an installed app. The build writes its own version below: a new version of the
// site installs beside the old, which keeps serving until the next start, and then the old
// copy is deleted. The player's progress lives in IndexedDB and is never touched here.
const VERSION = 'BUSGAME_SITE_VERSION';
const CACHE = `busgame-${VERSION}`;
const FILES = ['./', 'busgame.js', 'busgame.wasm', 'busgame.data', 'manifest.webmanifest', 'icon.svg',
  'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  // Checked with the server, so that these are this version's files; what the page has just
  // downloaded comes from the browser's HTTP cache as "not modified", not over the line again.
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('busgame-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  const page = req.mode === 'navigate';
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(page ? './' : req, { ignoreSearch: page }).then((hit) => hit || fetch(req))));
});
