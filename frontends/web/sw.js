// The page's service worker: keeps one version of the built page in a cache of its own, so the
// page starts and plays without a network. A new version installs in the background while the
// old one serves; the page takes it on its next start (it asks the waiting worker to take over).
// The build fills in VERSION and FILES (offline.mjs).
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = `lumicel-${VERSION}`;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys()) if (key.startsWith('lumicel-') && key !== CACHE) await caches.delete(key);
    await self.clients.claim();
  })());
});

// The worker is kept alive until it has taken over: one stopped halfway leaves the page's reload
// waiting for a version that never becomes active.
self.addEventListener('message', (event) => {
  if (event.data === 'take') event.waitUntil(self.skipWaiting());
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(req, { ignoreSearch: true }) || (req.mode === 'navigate' && await cache.match('./'));
    return hit || fetch(req);
  })());
});
