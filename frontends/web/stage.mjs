// Stages the game's content for the web page, so that the first frame waits only for what the
// first screen needs:
// - the pictures (packaged and generated) and the JSON files go into the module's package minified;
// - each generated WAV sound goes into the package as its header only (up to its data chunk: what
//   the engine reads to know a clip's length), and is served beside the page as MP3 (Debian's
//   `lame`), which every current browser decodes, at about a tenth of the size;
// - the pictures the first screen does not need (all but images/ui: the backgrounds, the people,
//   the date's events and clips) are served beside the page in site/pictures, fetched when first drawn;
//   they are not in the package;
// - each folder of the package holds the list of its files (the engine's `kContentIndex`,
//   files.txt: one relative path a line), the served pictures included, which the engine reads
//   instead of walking the folders when the page starts;
// - the fonts are served beside the page as WOFF2 (Debian's `woff2_compress`), outside the package,
//   each also as a small first part (Debian's `pyftsubset`) with the characters of the first screen
//   and printable ASCII, which the first frame waits for; the whole font follows.
//   node stage.mjs CONTENT_DIR GEN_DIR STAGE_DIR SITE_DIR
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readFileSync, readdirSync, renameSync, rmSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';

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

// An SVG picture without its comments and the blank space between elements (our pictures hold no
// text elements, where that space would count).
export function minifySvg(text) {
  return text
    .replace(/<!--[\s\S]*?-->/g, '')
    .replace(/>\s+</g, '><')
    .replace(/[ \t]*\n[ \t]*/g, ' ')
    .trim();
}

// A JSON text without the blank space between its tokens (strings are kept as they are, escapes
// included), so the package is smaller and the engine reads the same values.
export function minifyJson(text) {
  let out = '';
  let from = 0;
  let inString = false;
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (inString) {
      if (c === '\\') ++i;
      else if (c === '"') inString = false;
    } else if (c === '"') {
      inString = true;
    } else if (c === ' ' || c === '\n' || c === '\r' || c === '\t') {
      out += text.slice(from, i);
      from = i + 1;
    }
  }
  return out + text.slice(from);
}

function tool(name, args) {
  try {
    execFileSync(name, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  } catch (e) {
    const pkg = { lame: 'lame', woff2_compress: 'woff2', pyftsubset: 'fonttools' }[name];
    const why = e.code === 'ENOENT' ? `${name} is missing (Debian package ${pkg})` : String(e.stderr || e.message);
    throw new Error(`stage: ${why}`);
  }
}

function walk(from, rel, visit) {
  for (const name of readdirSync(path.join(from, rel)).sort()) {
    const r = path.join(rel, name);
    if (statSync(path.join(from, r)).isDirectory()) walk(from, r, visit);
    else visit(r, name);
  }
}

function put(file, bytes) {
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, bytes);
}

// The characters the first screen can show (the main menu with its popups, the engine's notices,
// the page's own words) and printable ASCII. Other screens come later, by when the whole fonts
// have arrived; so does the first name typed, with the letters an input method shows while
// composing (a name is asked for after a whole test).
function firstCharacters(root) {
  const seen = new Set();
  const scan = (dir, exts) => walk(dir, '', (r) => {
    if (exts.some((e) => r.endsWith(e))) for (const ch of readFileSync(path.join(dir, r), 'utf8')) seen.add(ch);
  });
  for (const f of ['scenes/메인화면.json', 'text/menu.json', 'text/notices.json']) {
    for (const ch of readFileSync(path.join(root, 'content', f), 'utf8')) seen.add(ch);
  }
  scan(path.join(root, 'frontends/web'), ['.js', '.cpp', '.html']);
  for (let c = 0x20; c < 0x7f; ++c) seen.add(String.fromCharCode(c));
  return [...seen].filter((ch) => ch.codePointAt(0) >= 0x20).sort().join('');
}

function font(src, name, siteFonts, characters) {
  mkdirSync(siteFonts, { recursive: true });
  const base = name.replace(/\.[ot]tf$/i, '');
  const whole = path.join(siteFonts, `${base}.ttf`);
  copyFileSync(src, whole);
  tool('woff2_compress', [whole]);
  rmSync(whole);
  const chars = path.join(siteFonts, 'first.txt');
  const first = path.join(siteFonts, `${base}-first.ttf`);
  writeFileSync(chars, characters);
  tool('pyftsubset', [src, `--text-file=${chars}`, "--layout-features=*", `--output-file=${first}`]);
  tool('woff2_compress', [first]);
  rmSync(first);
  rmSync(chars);
}

// The list of a content folder's files that the engine reads instead of walking it
// (`kContentIndex` in src/app/resources.h).
const INDEX = 'files.txt';

// Pictures the first screen draws (the interface's own) stay in the package; the rest are served.
const packaged = (r) => /^ui\//.test(r.split(path.sep).join('/'));

// One folder of content into the package's stage; sounds, fonts and later pictures also (or only)
// beside the page.
function stage(from, to, siteSounds, siteFonts, sitePictures, characters) {
  const listed = [];
  walk(from, '', (r, name) => {
    if (!/\.[ot]tf$/i.test(name)) listed.push(r.split(path.sep).join('/'));
    const src = path.join(from, r);
    const lower = name.toLowerCase();
    if (lower.endsWith('.svg')) {
      const svg = minifySvg(readFileSync(src, 'utf8'));
      const images = r.split(path.sep)[0] === 'images';
      if (!images || packaged(path.relative('images', r))) return put(path.join(to, r), svg);
      return put(path.join(sitePictures, r), svg);
    }
    if (lower.endsWith('.ttf') || lower.endsWith('.otf')) return font(src, name, siteFonts, characters);
    if (name === 'OFL.txt') {  // the fonts' licence goes with them
      mkdirSync(siteFonts, { recursive: true });
      copyFileSync(src, path.join(siteFonts, name));
    }
    if (lower.endsWith('.json')) return put(path.join(to, r), minifyJson(readFileSync(src, 'utf8')));
    const bytes = readFileSync(src);
    const head = siteSounds && r.startsWith(`sounds${path.sep}`) && lower.endsWith('.wav') ? wavHeader(bytes) : null;
    if (!head) return put(path.join(to, r), bytes);  // the package takes it whole
    put(path.join(to, r), head);
    const mp3 = path.join(siteSounds, path.relative('sounds', r).replace(/\.wav$/i, '.mp3'));
    mkdirSync(path.dirname(mp3), { recursive: true });
    // Mono 22 kHz voices at 32 kbit/s: about a tenth of the WAV's size.
    tool('lame', ['--quiet', '--noreplaygain', '-b', '32', src, `${mp3}.part`]);
    renameSync(`${mp3}.part`, mp3);
    return undefined;
  });
  put(path.join(to, INDEX), listed.sort().map((r) => `${r}\n`).join(''));
}

const [content, gen, stageDir, site] = process.argv.slice(2);
if (import.meta.url === `file://${process.argv[1]}`) {
  if (!content || !gen || !stageDir || !site) {
    console.error('usage: node stage.mjs CONTENT_DIR GEN_DIR STAGE_DIR SITE_DIR');
    process.exit(2);
  }
  for (const d of [stageDir, path.join(site, 'sounds'), path.join(site, 'fonts'), path.join(site, 'pictures')]) {
    rmSync(d, { recursive: true, force: true });
  }
  try {
    const characters = firstCharacters(path.resolve(content, '..'));
    const fonts = path.join(site, 'fonts');
    stage(content, path.join(stageDir, 'content'), null, fonts, path.join(site, 'pictures/content'), characters);
    const sounds = path.join(site, 'sounds');
    stage(gen, path.join(stageDir, 'gen'), sounds, fonts, path.join(site, 'pictures/gen'), characters);
  } catch (e) {
    console.error(e.message);
    process.exit(1);
  }
}
