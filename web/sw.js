// Keeps Lumo playable offline: the app's files in a cache named for this build, and every level
// package the game has fetched (played or preloaded) in a cache that outlives builds.
'use strict';

const SHELL_CACHE = 'lumo-shell-@VERSION@';
const LEVEL_CACHE = 'lumo-levels';
const SHELL = [@SHELL@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(SHELL_CACHE).then((cache) => cache.addAll(['./', ...SHELL])).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('lumo-shell-') && n !== SHELL_CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// Level packages never change under their name (it is the digest of the level's id).
function isPackage(url) {
  return /\/built\/levels\/[0-9a-f]{32}$/.test(url.pathname) || /\/assets_network\/[0-9a-f]{32}$/.test(url.pathname);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  if (isPackage(url)) {
    event.respondWith(caches.open(LEVEL_CACHE).then((cache) => cache.match(request).then((hit) => hit ||
      fetch(request).then((response) => {
        if (response.ok) cache.put(request, response.clone());
        return response;
      }))));
    return;
  }
  // The app's files: the network while there is one (a new build shows at once), else the cache.
  const path = url.pathname.slice(new URL(self.registration.scope).pathname.length);
  if (path === '' || SHELL.includes(path)) {
    event.respondWith(fetch(request).then((response) => {
      if (response.ok) {
        const copy = response.clone();
        caches.open(SHELL_CACHE).then((cache) => cache.put(request, copy));
      }
      return response;
    }).catch(() => caches.match(request, { ignoreSearch: true })));
  }
});
