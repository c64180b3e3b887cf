// Splits the generated sounds for the web page: the module's package gets each WAV file's header
// only (up to its data chunk: what the engine reads to know a clip's length), and the whole
// files are served beside the page, fetched when sound is first needed. The page's first frame
// then waits for no sound at all.
//   node split-sounds.mjs SOUNDS_DIR HEADERS_DIR SITE_SOUNDS_DIR
import { mkdirSync, readFileSync, readdirSync, statSync, writeFileSync, copyFileSync } from 'node:fs';
import path from 'node:path';

const [from, heads, site] = process.argv.slice(2);
if (!from || !heads || !site) {
  console.error('usage: node split-sounds.mjs SOUNDS_DIR HEADERS_DIR SITE_SOUNDS_DIR');
  process.exit(2);
}

// The bytes of a WAV file up to the end of its data chunk's header, or null for anything else.
export function wavHeader(bytes) {
  if (bytes.length < 12 || bytes.toString('latin1', 0, 4) !== 'RIFF' || bytes.toString('latin1', 8, 12) !== 'WAVE') return null;
  let at = 12;
  for (let guard = 0; guard < 64 && at + 8 <= bytes.length; ++guard) {
    const id = bytes.toString('latin1', at, at + 4);
    const size = bytes.readUInt32LE(at + 4);
    if (id === 'data') return bytes.subarray(0, at + 8);
    at += 8 + size + (size & 1);
  }
  return null;
}

function walk(rel) {
  for (const name of readdirSync(path.join(from, rel))) {
    const r = path.join(rel, name);
    const src = path.join(from, r);
    if (statSync(src).isDirectory()) {
      walk(r);
      continue;
    }
    mkdirSync(path.dirname(path.join(heads, r)), { recursive: true });
    const bytes = readFileSync(src);
    const head = name.toLowerCase().endsWith('.wav') ? wavHeader(bytes) : null;
    if (!head) {
      // Not a WAV file the engine can read a length from: it goes into the package whole.
      writeFileSync(path.join(heads, r), bytes);
      continue;
    }
    writeFileSync(path.join(heads, r), head);
    mkdirSync(path.dirname(path.join(site, r)), { recursive: true });
    copyFileSync(src, path.join(site, r));
  }
}

walk('');
