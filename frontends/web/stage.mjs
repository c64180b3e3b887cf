// Stages the game's content for the web page, so that the first frame waits only for what the
// first screen needs:
// - the pictures (packaged and generated) go into the module's package minified;
// - each generated WAV sound goes into the package as its header only (up to its data chunk: what
//   the engine reads to know a clip's length), and is served beside the page as MP3 (Debian's
//   `lame`), which every current browser decodes, at about a tenth of the size;
// - the fonts are served beside the page as WOFF2 (Debian's `woff2_compress`), outside the package.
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

function tool(name, args) {
  try {
    execFileSync(name, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  } catch (e) {
    const why = e.code === 'ENOENT' ? `${name} is missing (Debian package ${name === 'lame' ? 'lame' : 'woff2'})` : String(e.stderr || e.message);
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

// One folder of content into the package's stage; sounds and fonts also (or only) beside the page.
function stage(from, to, siteSounds, siteFonts) {
  walk(from, '', (r, name) => {
    const src = path.join(from, r);
    const lower = name.toLowerCase();
    if (lower.endsWith('.svg')) return put(path.join(to, r), minifySvg(readFileSync(src, 'utf8')));
    if (lower.endsWith('.ttf') || lower.endsWith('.otf')) {
      mkdirSync(siteFonts, { recursive: true });
      const tmp = path.join(siteFonts, name);
      copyFileSync(src, tmp);
      tool('woff2_compress', [tmp]);
      rmSync(tmp);
      return undefined;
    }
    if (name === 'OFL.txt') {  // the fonts' licence goes with them
      mkdirSync(siteFonts, { recursive: true });
      copyFileSync(src, path.join(siteFonts, name));
    }
    const bytes = readFileSync(src);
    const head = siteSounds && lower.endsWith('.wav') ? wavHeader(bytes) : null;
    if (!head) return put(path.join(to, r), bytes);  // the package takes it whole
    put(path.join(to, r), head);
    const mp3 = path.join(siteSounds, r.replace(/\.wav$/i, '.mp3'));
    mkdirSync(path.dirname(mp3), { recursive: true });
    // Mono 22 kHz voices at 32 kbit/s: about a tenth of the WAV's size.
    tool('lame', ['--quiet', '--noreplaygain', '-b', '32', src, `${mp3}.part`]);
    renameSync(`${mp3}.part`, mp3);
    return undefined;
  });
}

const [content, gen, stageDir, site] = process.argv.slice(2);
if (import.meta.url === `file://${process.argv[1]}`) {
  if (!content || !gen || !stageDir || !site) {
    console.error('usage: node stage.mjs CONTENT_DIR GEN_DIR STAGE_DIR SITE_DIR');
    process.exit(2);
  }
  for (const d of [stageDir, path.join(site, 'sounds'), path.join(site, 'fonts')]) rmSync(d, { recursive: true, force: true });
  try {
    stage(content, path.join(stageDir, 'content'), null, path.join(site, 'fonts'));
    for (const part of readdirSync(gen).sort()) {
      if (!statSync(path.join(gen, part)).isDirectory()) continue;
      const sounds = part === 'sounds' ? path.join(site, 'sounds') : null;
      stage(path.join(gen, part), path.join(stageDir, 'gen', part), sounds, path.join(site, 'fonts'));
    }
  } catch (e) {
    console.error(e.message);
    process.exit(1);
  }
}
