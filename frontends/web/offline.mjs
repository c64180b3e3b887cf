// Makes the built page installable and playable offline: renders the icons from icon.svg with
// Debian's rsvg-convert (librsvg2-bin), copies the manifest, and writes the service worker with
// the version of this build (a hash of every file it serves) and the list of files it caches.
//   node offline.mjs SOURCE_DIR SITE_DIR
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const [src, site] = process.argv.slice(2);
if (!src || !site) {
  console.error('usage: node offline.mjs SOURCE_DIR SITE_DIR');
  process.exit(2);
}

function render(size, out) {
  try {
    execFileSync('rsvg-convert', ['-w', String(size), '-h', String(size), '-o', path.join(site, out), path.join(src, 'icon.svg')]);
  } catch (e) {
    console.error(e.code === 'ENOENT' ? 'offline: rsvg-convert is missing (Debian package librsvg2-bin)' : String(e.message));
    process.exit(1);
  }
}
mkdirSync(path.join(site, 'icons'), { recursive: true });
render(192, 'icons/icon-192.png');
render(512, 'icons/icon-512.png');
render(512, 'icons/maskable-512.png');  // the art keeps its heart in the middle 80% (the safe zone)
render(180, 'icons/apple-touch-icon.png');
render(32, 'icons/favicon-32.png');
copyFileSync(path.join(src, 'manifest.webmanifest'), path.join(site, 'manifest.webmanifest'));

const files = [];
const walk = (rel) => {
  for (const name of readdirSync(path.join(site, rel)).sort()) {
    const r = rel ? `${rel}/${name}` : name;
    if (statSync(path.join(site, r)).isDirectory()) walk(r);
    else if (r !== 'sw.js') files.push(r);
  }
};
walk('');
const hash = createHash('sha256');
for (const f of files) hash.update(f).update('\0').update(readFileSync(path.join(site, f)));
const version = hash.digest('hex').slice(0, 16);
const urls = ['./', ...files.filter((f) => f !== 'index.html').map((f) => f.split('/').map(encodeURIComponent).join('/'))];
const sw = readFileSync(path.join(src, 'sw.js'), 'utf8')
  .replace("'@VERSION@'", JSON.stringify(version))
  .replace('@FILES@', JSON.stringify(urls));
writeFileSync(path.join(site, 'sw.js'), sw);
console.log(`offline: version ${version}, ${urls.length} files`);
