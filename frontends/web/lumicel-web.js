// 루미셀 in the browser: loads the module and its content, draws the game's commands on a 2D
// canvas, plays sound through Web Audio and passes touch, mouse, keyboard and text input to the
// game. The module calls back into `web` (Module.lumiWeb) for the platform's services.
import createLumicel from './lumicel.js';

performance.mark('lumi-page');

const canvas = document.getElementById('game');
const ime = document.getElementById('ime');
const splash = document.getElementById('splash');
let ctx = canvas.getContext('2d', { alpha: false });  // the card is drawn through it on a canvas of its own
const measureCtx = document.createElement('canvas').getContext('2d');
const CREAM = '#FFF6F0';
const FONTS = { regular: 'LumiRegular', bold: 'LumiBold' };

let module = null;
let game = null;
let dpr = 1;
let quitted = false;

function fail(message) {
  splash.hidden = false;
  splash.querySelector('.status').textContent = message;
  console.error(message);
}

// ------------------------------------------------------------------ text

let measureFont = '';
function fontFor(px, bold) {
  return `${px}px ${bold ? FONTS.bold : FONTS.regular}`;
}
function setMeasureFont(px, bold) {
  const f = fontFor(px, bold);
  if (f !== measureFont) {
    measureCtx.font = f;
    measureFont = f;
  }
}

// ------------------------------------------------------------------ sound

const SERVED_SOUNDS = '/gen/sounds/';
const LATE_UNLOCK_MS = 1000;  // an effect asked for this long before sound was allowed still plays
const LONG_SOUND_SECONDS = 3;  // music: kept decoded only while it plays

// A clip's length in seconds and its sample rate from the WAV header in the module's files.
function wavInfo(file) {
  try {
    const b = module.FS.readFile(file);
    const v = new DataView(b.buffer, b.byteOffset, b.byteLength);
    const channels = v.getUint16(22, true), rate = v.getUint32(24, true), bits = v.getUint16(34, true);
    const frames = v.getUint32(b.byteLength - 4, true) / Math.max(1, channels * (bits / 8));
    return { seconds: rate ? frames / rate : 0, rate };
  } catch (e) {
    return { seconds: 0, rate: 0 };
  }
}

const audio = {
  ctx: null,
  buffers: new Map(),   // file -> Promise<{ buffer, start, length } | null>
  encoded: new Map(),   // file of a long sound -> Promise<ArrayBuffer> as fetched (a few times smaller)
  voices: new Map(),    // voice -> { source, gain, file, loop, volume, at }
  waiting: [],          // voices that were asked for while sound was not yet allowed
  wasRunning: false,

  context() {
    if (!this.ctx) {
      const AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) return null;
      this.ctx = new AC();
      this.ctx.addEventListener('statechange', () => { if (this.ctx.state === 'running') this.flush(); });
    }
    return this.ctx;
  },
  // Browsers start sound only inside a user gesture; for a finger that is when it lifts (touchend,
  // pointerup, click), for the mouse and keys when they go down. Called on all of them.
  unlock() {
    const c = this.context();
    if (c && c.state === 'suspended' && !document.hidden && !quitted) c.resume().catch(() => {});
  },
  // The generated sounds are served beside the page as MP3 (the module's files hold their WAV
  // headers only); any other sound is read from the module's files.
  bytes(file) {
    const fromFiles = () => {
      const b = module.FS.readFile(file);
      return b.buffer.slice(b.byteOffset, b.byteOffset + b.byteLength);
    };
    if (!file.startsWith(SERVED_SOUNDS)) return Promise.resolve().then(fromFiles);
    const rel = file.slice(SERVED_SOUNDS.length).replace(/\.wav$/i, '.mp3');
    const url = 'sounds/' + rel.split('/').map(encodeURIComponent).join('/');
    return fetch(url).then((r) => {
      if (!r.ok) throw new Error(`${url}: ${r.status}`);
      return r.arrayBuffer();
    });
  },
  // Music is kept as its compressed file and decoded each time it starts (decoded, a minute of it
  // takes about 10 MB); the short effects stay decoded.
  long(file) {
    return wavInfo(file).seconds >= LONG_SOUND_SECONDS;
  },
  encodedBytes(file) {
    let p = this.encoded.get(file);
    if (!p) {
      p = this.bytes(file);
      p.catch(() => this.encoded.delete(file));
      this.encoded.set(file, p);
    }
    return p;
  },
  // The decoded music of a file no voice plays is let go.
  release(file) {
    if (!this.long(file)) return;
    for (const v of this.voices.values()) if (v.file === file) return;
    this.buffers.delete(file);
  },
  buffer(file) {
    let p = this.buffers.get(file);
    if (!p) {
      const c = this.context();
      if (!c) return Promise.resolve(null);
      // decodeAudioData takes the bytes it is given: a long sound's kept file is copied.
      const data = this.long(file) ? this.encodedBytes(file).then((b) => b.slice(0)) : this.bytes(file);
      p = data
        .then((data) => new Promise((resolve, reject) => c.decodeAudioData(data, resolve, reject)))
        .then((buffer) => {
          // An MP3 may carry the encoder's silence in front and padding behind: the clip is the
          // length its WAV header gives, taken from the end of the leading silence.
          // (The encoder's delay is 1105 samples at the clip's own rate.)
          const info = wavInfo(file);
          const length = Math.min(info.seconds || buffer.duration, buffer.duration);
          const lead = info.rate ? Math.min(buffer.duration - length, 1105 / info.rate) : 0;
          return { buffer, start: lead, length };
        })
        .catch(() => {
          game.report(`소리 파일을 읽을 수 없어요: ${file}`);
          this.buffers.delete(file);  // tried again the next time it is played
          return null;
        });
      this.buffers.set(file, p);
    }
    return p;
  },
  play(voice, file, volume, loop) {
    const v = { source: null, gain: null, file, loop, volume, at: performance.now(), clip: null };
    this.voices.set(voice, v);
    // Making the audio context takes a while on a slow phone: not before the first frame is shown.
    firstFrameShown.then(() => {
      if (this.voices.get(voice) !== v) return;
      const c = this.context();
      if (!c) {
        this.voices.delete(voice);
        return;
      }
      this.fetchAndStart(voice, v, c);
    });
  },
  fetchAndStart(voice, v, c) {
    const { file, loop } = v;
    this.buffer(file).then((clip) => {
      if (!clip || this.voices.get(voice) !== v) return;
      v.clip = clip;
      // A sound that arrives late plays when it arrives; one asked for while sound was not yet
      // allowed waits for the touch that allows it.
      if (c.state !== 'running' && !loop) {
        this.waiting.push(voice);
        return;
      }
      this.start(voice, v);
    });
  },
  start(voice, v) {
    const c = this.ctx;
    v.gain = c.createGain();
    v.gain.gain.value = v.volume;
    v.gain.connect(c.destination);
    v.source = c.createBufferSource();
    v.source.buffer = v.clip.buffer;
    v.source.loop = v.loop;
    if (v.loop) {
      v.source.loopStart = v.clip.start;
      v.source.loopEnd = v.clip.start + v.clip.length;
    }
    v.source.connect(v.gain);
    v.source.onended = () => {
      if (this.voices.get(voice) !== v) return;
      this.voices.delete(voice);
      this.release(v.file);
    };
    if (v.loop) v.source.start(0, v.clip.start);
    else v.source.start(0, v.clip.start, v.clip.length);
    stats.sounds++;
  },
  // Sound was just allowed: the effects asked for a moment ago play now, older ones are dropped.
  flush() {
    const now = performance.now();
    for (const voice of this.waiting.splice(0)) {
      const v = this.voices.get(voice);
      if (!v || v.source) continue;
      if (now - v.at <= LATE_UNLOCK_MS) this.start(voice, v);
      else this.voices.delete(voice);
    }
  },
  stop(voice) {
    const v = this.voices.get(voice);
    if (!v) return;
    this.voices.delete(voice);
    if (v.source) {
      try { v.source.stop(); } catch (e) { /* already ended */ }
      v.source.disconnect();
      v.gain.disconnect();
    }
    this.release(v.file);
  },
  volume(voice, volume) {
    const v = this.voices.get(voice);
    if (!v) return;
    v.volume = volume;
    if (v.gain) v.gain.gain.value = volume;
  },
  // Fetches every packaged sound while the player looks at the first screen: the short effects
  // first (decoded at once), then the music (the longest last; decoded when it plays).
  prefetch(dir) {
    const files = [];
    const walk = (d) => {
      let names;
      try { names = module.FS.readdir(d); } catch (e) { return; }
      for (const n of names) {
        if (n === '.' || n === '..') continue;
        const path = `${d}/${n}`;
        if (module.FS.isDir(module.FS.stat(path).mode)) walk(path);
        else if (n.endsWith('.wav')) files.push({ path, seconds: wavInfo(path).seconds });
      }
    };
    walk(dir);
    files.sort((a, b) => a.seconds - b.seconds);
    const effects = files.filter((f) => f.seconds < LONG_SOUND_SECONDS);
    const music = files.filter((f) => f.seconds >= LONG_SOUND_SECONDS);
    Promise.all(effects.map((f) => this.buffer(f.path))).then(async () => {
      for (const f of music) await this.encodedBytes(f.path).catch(() => {});
    });
  },
};

document.addEventListener('visibilitychange', () => {
  const c = audio.ctx;
  if (!c) return;
  if (document.hidden) {
    audio.wasRunning = c.state === 'running';
    c.suspend().catch(() => {});
  } else if (audio.wasRunning) {
    c.resume().catch(() => {});
  }
});

// ------------------------------------------------------------------ the platform's services

function copyToClipboard(text) {
  const area = document.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.style.position = 'fixed';
  area.style.opacity = '0';
  document.body.appendChild(area);
  area.select();
  let ok = false;
  try { ok = document.execCommand('copy'); } catch (e) { ok = false; }
  area.remove();
  if (!ok && navigator.clipboard) navigator.clipboard.writeText(text).catch(() => {});
  return ok;
}

// ------------------------------------------------------------------ the result card

let pendingCard = null;  // { name, png: Promise<Blob | null> }: the card of the share to come

function canShareFiles(name) {
  if (!navigator.share || !navigator.canShare) return false;
  try {
    return navigator.canShare({ files: [new File([new Uint8Array(0)], name, { type: 'image/png' })] });
  } catch (e) {
    return false;
  }
}

function download(blob, name) {
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  a.rel = 'noopener';
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// Draws the commands on a canvas of w x h pixels once the pictures they show are loaded (a few
// seconds at most: a picture that does not come is drawn as the silhouette), as a PNG.
async function paintCard(cmd, strings, w, h) {
  const list = new CommandList();
  list.read(cmd, strings);
  const ids = [];
  for (let k = 0; k < list.count; ++k) {
    const start = list.starts[k];
    if (cmd[start] !== 1) continue;
    for (const id of [cmd[start + 11], cmd[start + 12]]) if (id >= 0) ids.push(id);
  }
  const until = performance.now() + 5000;
  while (ids.some((id) => image(id).state === 'loading') && performance.now() < until) {
    await new Promise((resolve) => setTimeout(resolve, 30));
  }
  const c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  const screen = ctx;
  ctx = c.getContext('2d', { alpha: false });
  try {
    ctx.fillStyle = '#FFFFFF';
    ctx.fillRect(0, 0, w, h);
    for (let k = 0; k < list.count; ++k) drawItem(cmd, strings, list.starts[k]);
  } finally {
    ctx = screen;
  }
  const blob = await new Promise((resolve) => c.toBlob(resolve, 'image/png'));
  c.width = c.height = 0;
  return blob;
}

const web = {
  online: () => navigator.onLine,
  openUrl(url) {
    let u;
    try { u = new URL(url); } catch (e) { return; }
    if (u.protocol !== 'https:') return;
    window.open(u.href, '_blank', 'noopener,noreferrer');
  },
  // Returns 2 when the share sheet took it, 1 when it was copied, 0 when neither worked.
  // The share sheet where the browser has one (the game then claims no copy); else the whole
  // message (the text before the address, then the address) goes to the clipboard. With the
  // result card (`cardName`, drawn by `card` just before): the share sheet with the picture where
  // the browser can share files, else the picture is downloaded and the message copied.
  share(subject, title, text, cardName) {
    const head = (title || subject || '').trim();
    const message = head ? `${head} ${text}` : text;
    const picture = cardName && pendingCard && pendingCard.name === cardName ? pendingCard : null;
    pendingCard = null;
    if (picture) {
      if (canShareFiles(picture.name)) {
        picture.png.then((blob) => {
          if (!blob) return navigator.share({ title: head, text: message });
          return navigator.share({ title: head, text: message, files: [new File([blob], picture.name, { type: 'image/png' })] });
        }).catch(() => {});
        return 2;
      }
      const copied = copyToClipboard(message);
      picture.png.then((blob) => { if (blob) download(blob, picture.name); });
      return copied ? 1 : 0;
    }
    if (navigator.share) {
      const data = { title: head, text: message };
      try {
        if (!navigator.canShare || navigator.canShare(data)) {
          navigator.share(data).catch(() => {});
          return 2;
        }
      } catch (e) { /* no share sheet now: copied instead */ }
    }
    return copyToClipboard(message) ? 1 : 0;
  },
  // A composed picture (the result card) from the game's drawing commands, kept for the share
  // that follows.
  card(cmd, strings, w, h, name) {
    pendingCard = { name, png: paintCard(cmd, strings, w, h) };
    return true;
  },
  // 종료 leaves the page, as the app closes: back past the page's own history entries. A page
  // opened without a page before it stays, with the ended notice.
  quit() {
    quitted = true;
    if (audio.ctx) audio.ctx.suspend().catch(() => {});
    ime.blur();
    splash.hidden = false;
    splash.classList.add('ended');
    splash.querySelector('.status').textContent = '루미셀을 마쳤어요. 다시 하려면 새로 고침해 주세요.';
    if (history.state && history.state.lumicel) history.go(-2);
  },
  // The full screen, where the browser allows it (an iPhone's Safari and a frame without leave
  // do not): asked for and left again; the browser may still refuse.
  canFullscreen: () => !!(document.fullscreenEnabled && document.documentElement.requestFullscreen),
  isFullscreen: () => !!document.fullscreenElement,
  setFullscreen(on) {
    if (on && !document.fullscreenElement) document.documentElement.requestFullscreen().catch(() => {});
    else if (!on && document.fullscreenElement) document.exitFullscreen().catch(() => {});
  },
  measure(text, px, bold) {
    setMeasureFont(px, bold);
    return measureCtx.measureText(text).width;
  },
  fontMetrics(px, bold) {
    setMeasureFont(px, bold);
    const m = measureCtx.measureText('가Hg');
    const ascent = m.fontBoundingBoxAscent ?? px * 0.92;
    const descent = m.fontBoundingBoxDescent ?? px * 0.22;
    return { ascent, height: ascent + descent };
  },
  audio,
};

// ------------------------------------------------------------------ pictures

// One cache of rasterised pictures, bounded in pixels; a raster the screen has not drawn for a few
// seconds is released, and so is a decoded picture (read again from the package or the HTTP
// cache when a screen shows it again).
const PICTURE_BUDGET = 6 * 1024 * 1024;   // pixels of rasterised pictures kept at most
const RASTER_IDLE_MS = 3000;              // a raster not drawn this long is released
const IMAGE_IDLE_MS = 15000;              // a decoded picture not drawn this long is released
const images = [];                        // id -> { state, img, file, used }
const rasters = new Map();                // key -> canvas (insertion order = least recently used first)
let rasterPixels = 0;
let lastSweep = 0;

function sweepPictures(now) {
  if (now - lastSweep < 1000) return;
  lastSweep = now;
  for (const [k, c] of rasters) {
    if (now - c.used <= RASTER_IDLE_MS) continue;
    // A picture that stays on the screen keeps the raster it was last drawn from, although a
    // frame that redraws another part of the screen does not draw it again.
    const e = images[c.id];
    if (e && e.lastRaster === k && now - e.used <= RASTER_IDLE_MS) continue;
    rasterPixels -= c.width * c.height;
    c.width = c.height = 0;  // gives its pixels back at once
    rasters.delete(k);
  }
  images.forEach((e, id) => {
    if (e && e.state === 'ok' && now - e.used > IMAGE_IDLE_MS) delete images[id];
  });
}

// A picture first asked for by a frame is read after the frame is on the screen (its decoding is
// not awaited by any frame: it is drawn once it is in).
const picturesToRead = [];

function image(id) {
  let e = images[id];
  if (e) {
    e.used = frameTime;
    return e;
  }
  e = images[id] = { state: 'loading', img: null, used: frameTime };
  if (!picturesToRead.length) setTimeout(readPictures, 0);
  picturesToRead.push([id, e]);
  return e;
}

function readPictures() {
  for (const [id, e] of picturesToRead.splice(0)) if (images[id] === e) readPicture(id, e);
}

function readPicture(id, e) {
  const file = game.imageFile(id);
  // The engine names only the pictures its content lists: one that is not in the package is
  // served beside the page.
  const served = !module.FS.analyzePath(file).exists;
  let bytes = null;
  if (!served) {
    try {
      bytes = module.FS.readFile(file);
    } catch (err) {
      e.state = 'failed';
      game.report(`그림 파일을 읽을 수 없어요: ${file}`);
      pictureArrived(id);
      return;
    }
  }
  const type = file.endsWith('.svg') ? 'image/svg+xml' : file.endsWith('.png') ? 'image/png' : 'application/octet-stream';
  const url = served ? `pictures${file.split('/').map(encodeURIComponent).join('/')}` : URL.createObjectURL(new Blob([bytes], { type }));
  const done = () => { if (!served) URL.revokeObjectURL(url); };
  const img = new Image();
  img.onload = () => {
    e.state = img.naturalWidth > 0 && img.naturalHeight > 0 ? 'ok' : 'failed';
    e.img = img;
    done();
    pictureArrived(id);
  };
  img.onerror = () => {
    e.state = 'failed';
    done();
    game.report(`그림 파일을 읽을 수 없어요: ${file}`);
    pictureArrived(id);
  };
  img.src = url;
}

// A size that moves is drawn from a few rasterised sizes, each made once.
function quantise(n) {
  if (n <= 32) return n;
  const step = Math.max(1, Math.floor(n / 48));
  return Math.ceil(n / step) * step;
}

// A picture that stays where it is takes a raster of exactly its size (`exact`), copied to the
// screen pixel for pixel; one that moves or changes size, a quantised one.
function raster(id, e, w, h, tint, exact) {
  const qw = Math.min(exact ? Math.max(1, Math.round(w)) : quantise(Math.ceil(w - 0.01)), 4096);
  const qh = Math.min(exact ? Math.max(1, Math.round(h)) : quantise(Math.ceil(h - 0.01)), 4096);
  const key = `${id}:${qw}x${qh}:${tint || ''}`;
  e.lastRaster = key;
  let c = rasters.get(key);
  if (c) {
    rasters.delete(key);
    rasters.set(key, c);
    c.used = frameTime;
    return c;
  }
  c = document.createElement('canvas');
  c.width = qw;
  c.height = qh;
  const g = c.getContext('2d');
  g.drawImage(e.img, 0, 0, qw, qh);
  if (tint) {
    g.globalCompositeOperation = 'multiply';
    g.fillStyle = tint;
    g.fillRect(0, 0, qw, qh);
    g.globalCompositeOperation = 'destination-in';
    g.drawImage(e.img, 0, 0, qw, qh);
  }
  c.used = frameTime;
  c.id = id;
  rasters.set(key, c);
  rasterPixels += qw * qh;
  for (const [k, old] of rasters) {
    if (rasterPixels <= PICTURE_BUDGET || k === key) break;
    rasterPixels -= old.width * old.height;
    old.width = old.height = 0;
    rasters.delete(k);
  }
  return c;
}

function roundedRect(g, x, y, w, h, r) {
  g.beginPath();
  if (r <= 0.25) {
    g.rect(x, y, w, h);
    return;
  }
  g.moveTo(x + r, y);
  g.arcTo(x + w, y, x + w, y + h, r);
  g.arcTo(x + w, y + h, x, y + h, r);
  g.arcTo(x, y + h, x, y, r);
  g.arcTo(x, y, x + w, y, r);
  g.closePath();
}

function mulColour(hex, r, g, b) {
  const v = parseInt(hex.slice(1), 16);
  return `rgb(${((v >> 16) & 255) * r | 0},${((v >> 8) & 255) * g | 0},${(v & 255) * b | 0})`;
}

// The neutral figure drawn where a picture is missing.
function silhouette(w, h, r, g, b) {
  const m = Math.min(w, h);
  ctx.save();
  roundedRect(ctx, -w / 2, -h / 2, w, h, m * 0.08);
  ctx.fillStyle = mulColour('#EDE3DE', r, g, b);
  ctx.fill();
  ctx.clip();
  ctx.fillStyle = mulColour('#C9B8B1', r, g, b);
  ctx.beginPath();
  ctx.arc(0, -h / 2 + h * 0.40, m * 0.17, 0, Math.PI * 2);
  ctx.fill();
  ctx.beginPath();
  ctx.ellipse(0, -h / 2 + h * 0.40 + m * 0.56, m * 0.34, m * 0.34, 0, 0, Math.PI * 2);
  ctx.fill();
  ctx.restore();
}

// ------------------------------------------------------------------ drawing

const stats = { ticks: 0, drawn: 0, drawMs: 0, maxDrawMs: 0, firstFrame: 0, sounds: 0, whole: 0, redrawnPixels: 0 };
// Settled once the first frame has been drawn and handed to the screen.
let firstShown = false;
let showFirstFrame;
const firstFrameShown = new Promise((resolve) => { showFirstFrame = resolve; });

function colour(r, g, b, a) {
  return `rgba(${Math.round(r * 255)},${Math.round(g * 255)},${Math.round(b * 255)},${a})`;
}

let frameTime = 0;  // when the frame being drawn started

// Only what changed is drawn again: each command of the list is compared with the one at its
// place in the last drawn list (its numbers and its texts), and the boxes of the changed ones
// (where they were and where they are) are redrawn, every command that touches them in order,
// clipped to them. A list of another length, changed regions of most of the screen, a resize, a
// picture or a font that arrived: the whole canvas. The lists of the last frame are kept in
// arrays that are reused, so a frame makes no garbage for the comparing.
let wholeRedraw = true;

// A picture that arrived (or failed, and shows its fallback) is drawn again where the screen shows
// it, not the whole screen: while a date's scene comes in, pictures arrive one a frame.
const arrivedPictures = new Set();
function pictureArrived(id) {
  arrivedPictures.add(id);
  if (game) game.invalidate();
}
function showsArrived(list, k) {
  const i = list.starts[k];
  return list.cmd[i] === 1 && (arrivedPictures.has(list.cmd[i + 11]) || arrivedPictures.has(list.cmd[i + 12]));
}

// A list of commands as parallel arrays: where each command starts in the numbers, and the box it
// can touch (x0, y0, x1, y1).
class CommandList {
  constructor() {
    this.count = 0;
    this.starts = new Int32Array(64);
    this.boxes = new Float32Array(256);
    this.exact = new Uint8Array(64);  // 1: a picture drawn from a raster of exactly its size
    this.cmd = new Float32Array(1024);
    this.cmdLength = 0;
    this.strings = [];
  }
  read(cmd, strings) {
    let n = 0, i = 0;
    while (i < cmd.length) {
      if (n + 1 >= this.starts.length) {
        const s = new Int32Array(this.starts.length * 2);
        s.set(this.starts);
        this.starts = s;
        const b = new Float32Array(this.boxes.length * 2);
        b.set(this.boxes);
        this.boxes = b;
        this.exact = new Uint8Array(this.starts.length);
      }
      this.exact[n] = 0;
      const kind = cmd[i], cx = cmd[i + 1], cy = cmd[i + 2], w = cmd[i + 3], h = cmd[i + 4], angle = cmd[i + 5];
      // The box a command can touch: its own with a margin for anti-aliasing (and, for text, a
      // line's height for glyphs that reach past it); turned, the circle around it.
      let rx, ry;
      if (angle) {
        rx = ry = Math.hypot(w, h) / 2 + 4;
      } else {
        const margin = kind === 2 ? cmd[i + 11] + 4 : 4;
        rx = w / 2 + margin;
        ry = h / 2 + margin;
      }
      this.starts[n] = i;
      i += 11;
      if (kind === 0) i += 1;
      else if (kind === 1) {
        // A picture on the screen is in use even where this frame does not draw it again.
        for (let k = 0; k < 2; ++k) {
          const id = cmd[i + k];
          if (id >= 0 && images[id]) images[id].used = frameTime;
        }
        i += 3;
      } else {
        i += 6 + 3 * cmd[i + 5];
      }
      this.boxes[4 * n] = cx - rx;
      this.boxes[4 * n + 1] = cy - ry;
      this.boxes[4 * n + 2] = cx + rx;
      this.boxes[4 * n + 3] = cy + ry;
      ++n;
    }
    this.starts[n] = i;
    this.count = n;
    if (this.cmd.length < cmd.length) this.cmd = new Float32Array(Math.max(cmd.length, this.cmd.length * 2));
    this.cmd.set(cmd);
    this.cmdLength = cmd.length;
    this.strings = strings;
  }
  // Whether command k of this list draws the same as command j (by default k) of `other`.
  same(k, other, j = k) {
    const a = this.starts[k], n = this.starts[k + 1] - a;
    const b = other.starts[j];
    if (other.starts[j + 1] - b !== n) return false;
    const x = this.cmd, y = other.cmd;
    for (let i = 0; i < n; ++i) if (x[a + i] !== y[b + i]) return false;
    if (x[a] === 2) {
      // The numbers name the texts by their place in this frame's strings: the texts themselves
      // are compared.
      for (let i = 17; i < n; i += 3) if (this.strings[x[a + i + 2]] !== other.strings[y[b + i + 2]]) return false;
    } else if (x[a] !== 0 && x[a] !== 1) {
      return false;
    }
    return true;
  }
}
let drawnList = new CommandList();
let nextList = new CommandList();
// The regions to draw again this frame, as boxes (x0, y0, x1, y1) that do not overlap much.
const dirty = [];

function addDirty(x0, y0, x1, y1) {
  // A box that touches one already listed is joined with it (and the result joined again).
  for (let k = 0; k < dirty.length; ++k) {
    const d = dirty[k];
    if (x0 <= d[2] && x1 >= d[0] && y0 <= d[3] && y1 >= d[1]) {
      dirty.splice(k, 1);
      addDirty(Math.min(x0, d[0]), Math.min(y0, d[1]), Math.max(x1, d[2]), Math.max(y1, d[3]));
      return;
    }
  }
  dirty.push([x0, y0, x1, y1]);
}

function drawItem(cmd, strings, i, exact = false) {
  const kind = cmd[i], cx = cmd[i + 1], cy = cmd[i + 2], w = cmd[i + 3], h = cmd[i + 4];
  const angle = cmd[i + 5], flags = cmd[i + 6];
  const r = cmd[i + 7], g = cmd[i + 8], b = cmd[i + 9], a = cmd[i + 10];
  i += 11;
  ctx.setTransform(1, 0, 0, 1, cx, cy);
  if (angle) ctx.rotate(angle * Math.PI / 180);
  if (flags) ctx.scale(flags & 1 ? -1 : 1, flags & 2 ? -1 : 1);
  if (kind === 0) {
    const radius = cmd[i++];
    ctx.globalAlpha = 1;
    ctx.fillStyle = colour(r, g, b, a);
    roundedRect(ctx, -w / 2, -h / 2, w, h, radius);
    ctx.fill();
  } else if (kind === 1) {
    const id = cmd[i], fallback = cmd[i + 1], preserve = cmd[i + 2];
    i += 3;
    let e = id >= 0 ? image(id) : null;
    if ((!e || e.state === 'failed') && fallback >= 0) e = image(fallback);
    ctx.globalAlpha = a;
    if (!e || e.state === 'failed') {
      silhouette(w, h, r, g, b);
    } else if (e.state === 'ok') {
      let fw = w, fh = h;
      if (preserve) {
        const aspect = e.img.naturalWidth / e.img.naturalHeight;
        fw = w;
        fh = w / aspect;
        if (fh > h) { fh = h; fw = h * aspect; }
      }
      const white = r > 0.996 && g > 0.996 && b > 0.996;
      const tint = white ? '' : colour(r, g, b, 1);
      const c = raster(id >= 0 && e === images[id] ? id : fallback, e, fw, fh, tint, exact);
      if (exact) {
        // Pixel for pixel, at a whole pixel: no resampling.
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.drawImage(c, Math.round(cx - fw / 2), Math.round(cy - fh / 2));
      } else {
        ctx.drawImage(c, -fw / 2, -fh / 2, fw, fh);
      }
    }
  } else {
    const px = cmd[i], bold = cmd[i + 1], bw = cmd[i + 2], bh = cmd[i + 3], ascent = cmd[i + 4], n = cmd[i + 5];
    i += 6;
    ctx.globalAlpha = 1;
    if (bw > 0 && bh > 0) ctx.scale(w / bw, h / bh);
    ctx.font = fontFor(px, bold);
    ctx.textBaseline = 'alphabetic';
    ctx.textAlign = 'left';
    ctx.fillStyle = colour(r, g, b, a);
    for (let k = 0; k < n; ++k) {
      ctx.fillText(strings[cmd[i + 2]], cmd[i] - bw / 2, cmd[i + 1] - bh / 2 + ascent);
      i += 3;
    }
  }
}

function draw() {
  const t0 = performance.now();
  frameTime = t0;
  const cmd = game.commands();
  const strings = game.strings().split('\0');
  const now = nextList;
  now.read(cmd, strings);
  const last = drawnList;
  const W = canvas.width, H = canvas.height;
  dirty.length = 0;
  let whole = wholeRedraw;
  if (!whole) {
    const box = (list, k) => {
      const b = list.boxes;
      const x0 = Math.max(0, Math.floor(b[4 * k])), y0 = Math.max(0, Math.floor(b[4 * k + 1]));
      const x1 = Math.min(W, Math.ceil(b[4 * k + 2])), y1 = Math.min(H, Math.ceil(b[4 * k + 3]));
      if (x1 > x0 && y1 > y0) addDirty(x0, y0, x1, y1);
    };
    const tooMuch = () => {
      let area = 0;
      for (const d of dirty) area += (d[2] - d[0]) * (d[3] - d[1]);
      return area >= W * H * 0.6;
    };
    const n = now.count, m = last.count;
    const arrived = (k) => arrivedPictures.size > 0 && showsArrived(now, k);
    let head = 0, tail = 0;
    if (n === m) {
      for (let k = 0; k < n && !whole; ++k) {
        if (now.same(k, last) && !arrived(k)) continue;
        box(now, k);
        box(last, k);
        whole = tooMuch();
      }
    } else {
      // Commands were added or taken away (a popup, a row of choices): the lists are the same up
      // to some command from the front and from the back; what lies between, where it is and
      // where it was, is drawn again.
      while (head < n && head < m && now.same(head, last)) ++head;
      while (tail < n - head && tail < m - head && now.same(n - 1 - tail, last, m - 1 - tail)) ++tail;
      for (let k = head; k < n - tail; ++k) box(now, k);
      for (let k = head; k < m - tail; ++k) box(last, k);
      for (let k = 0; k < n; ++k) if ((k < head || k >= n - tail) && arrived(k)) box(now, k);
      whole = tooMuch();
    }
    // A picture drawn as it was in the last list is drawn from a raster of exactly its size,
    // pixel for pixel (resampling is most of what a redraw costs where the browser draws in
    // software); one that moves or changes, from a quantised one. A picture that has come to rest
    // is drawn again whole, so that it never shows the two rasters side by side.
    const C = now.cmd;
    for (let k = 0; k < n && !whole; ++k) {
      const i = now.starts[k];
      if (C[i] !== 1 || C[i + 5] || C[i + 6]) continue;
      const j = n === m ? (now.same(k, last) ? k : -1) : k < head ? k : k >= n - tail ? k - n + m : -1;
      if (j < 0) continue;
      now.exact[k] = 1;
      if (!last.exact[j]) {
        box(now, k);
        whole = tooMuch();
      }
    }
  }
  if (whole && !wholeRedraw) {
    // Drawn whole: every picture that rests keeps (or takes) its exact raster.
    const n = now.count, m = last.count, C = now.cmd;
    for (let k = 0; k < n; ++k) {
      const i = now.starts[k];
      now.exact[k] = C[i] === 1 && !C[i + 5] && !C[i + 6] && n === m && now.same(k, last) ? 1 : 0;
    }
  }
  if (whole) {
    dirty.length = 0;
    dirty.push([0, 0, W, H]);
    stats.whole++;
  }
  for (const d of dirty) stats.redrawnPixels += (d[2] - d[0]) * (d[3] - d[1]);
  wholeRedraw = false;
  arrivedPictures.clear();
  drawnList = now;
  nextList = last;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  const clip = !whole && dirty.length > 0;
  if (clip) {
    ctx.save();
    ctx.beginPath();
    for (const d of dirty) ctx.rect(d[0], d[1], d[2] - d[0], d[3] - d[1]);
    ctx.clip();
  }
  ctx.fillStyle = CREAM;
  for (const d of dirty) ctx.fillRect(d[0], d[1], d[2] - d[0], d[3] - d[1]);
  if (dirty.length) {
    const B = now.boxes;
    for (let k = 0; k < now.count; ++k) {
      const bx0 = B[4 * k], by0 = B[4 * k + 1], bx1 = B[4 * k + 2], by1 = B[4 * k + 3];
      let touches = false;
      for (const d of dirty) {
        if (bx1 >= d[0] && bx0 <= d[2] && by1 >= d[1] && by0 <= d[3]) {
          touches = true;
          break;
        }
      }
      if (touches) drawItem(cmd, strings, now.starts[k], now.exact[k] === 1);
    }
  }
  if (clip) ctx.restore();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  const ms = performance.now() - t0;
  stats.drawn++;
  stats.drawMs += ms;
  stats.maxDrawMs = Math.max(stats.maxDrawMs, ms);
  if (stats.drawn === 1) {
    performance.mark('lumi-first-frame');
    stats.firstFrame = performance.now();
    splash.hidden = true;
    // What the first frame does not need waits until it is on the screen.
    setTimeout(() => {
      firstShown = true;
      showFirstFrame();
      audio.prefetch('/gen/sounds');
      loadWholeFonts();
    }, 0);
  }
}

// ------------------------------------------------------------------ size

// The screen's safe area (a notch, rounded corners, the home bar), as the browser gives it.
const safeProbe = document.getElementById('safe');
function safeArea() {
  if (!safeProbe) return { top: 0, right: 0, bottom: 0, left: 0 };
  const st = getComputedStyle(safeProbe);
  return { top: parseFloat(st.paddingTop) || 0, right: parseFloat(st.paddingRight) || 0,
           bottom: parseFloat(st.paddingBottom) || 0, left: parseFloat(st.paddingLeft) || 0 };
}

function layout() {
  const safe = safeArea();
  const vw = window.innerWidth - safe.left - safe.right, vh = window.innerHeight - safe.top - safe.bottom;
  // A phone fills the screen inside its safe area; a wide window shows a phone-shaped column.
  const cssW = Math.min(vw, Math.round(vh * 9 / 16));
  const cssH = vh;
  canvas.style.marginTop = `${safe.top}px`;
  // At most 2 canvas pixels per CSS pixel: sharp on any phone, and a 3x phone fills 2.25 times
  // fewer pixels each frame.
  dpr = Math.min(window.devicePixelRatio || 1, 2);
  canvas.style.width = `${cssW}px`;
  canvas.style.height = `${cssH}px`;
  const w = Math.max(1, Math.round(cssW * dpr)), h = Math.max(1, Math.round(cssH * dpr));
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w;
    canvas.height = h;
    wholeRedraw = true;
  }
  if (game) {
    game.resize(w, h);
    placeField();
  }
}

// A point of the page on the canvas, in canvas pixels.
function canvasPoint(e) {
  const rect = canvas.getBoundingClientRect();
  return [(e.clientX - rect.left) * canvas.width / rect.width, (e.clientY - rect.top) * canvas.height / rect.height];
}

// ------------------------------------------------------------------ text fields

let composing = false;

// The page's own text field lies over the game's field that has the keyboard, so the browser's
// input method (Korean included) and the phone's keyboard work as usual; the game draws the text.
function placeField() {
  if (!game || !game.hasFocus()) return;
  const box = game.focusBox();
  const rect = canvas.getBoundingClientRect();
  const k = rect.width / canvas.width;
  ime.style.left = `${rect.left + box[0] * k + window.scrollX}px`;
  ime.style.top = `${rect.top + box[1] * k + window.scrollY}px`;
  ime.style.width = `${Math.max(box[2] * k, 1)}px`;
  ime.style.height = `${Math.max(box[3] * k, 1)}px`;
}

function openField() {
  placeField();
  ime.value = game.focusText();
  ime.hidden = false;
  ime.focus({ preventScroll: true });
  const end = ime.value.length;
  ime.setSelectionRange(end, end);
}

function closeField() {
  composing = false;
  ime.blur();
  ime.hidden = true;
}

function keepField() {
  if (composing) return;
  const kept = game.setFocusText(ime.value);
  if (kept !== ime.value) {
    ime.value = kept;
    ime.setSelectionRange(kept.length, kept.length);
  }
}

ime.addEventListener('compositionstart', () => { composing = true; });
ime.addEventListener('compositionupdate', (e) => { if (game) game.setComposition(e.data || ''); });
ime.addEventListener('compositionend', () => {
  composing = false;
  if (game && game.hasFocus()) keepField();
});
ime.addEventListener('input', (e) => {
  if (!game || !game.hasFocus() || e.isComposing || composing) return;
  keepField();
});
ime.addEventListener('keydown', (e) => {
  e.stopPropagation();
  if (e.isComposing || e.keyCode === 229) return;
  if (e.key === 'Enter' || e.key === 'Escape') {
    e.preventDefault();
    keepField();
    game.unfocus(true);
    closeField();
    game.key(e.key === 'Enter' ? 'return' : 'escape', true);
  }
});
ime.addEventListener('blur', () => {
  setTimeout(() => {
    if (game && game.hasFocus() && document.activeElement !== ime) {
      game.unfocus(true);
      closeField();
    }
  }, 0);
});


// ------------------------------------------------------------------ the screen read aloud

// A mirror of the screen in the page's own elements: the narration and the partner's line in a
// polite live region, the screen's texts, and each button that a press would reach as a real
// button with its caption, in reading order. A popup is a dialog that takes the focus and gives it
// back when it closes. A mirrored button presses the game's button at its middle.
// The focus ring is the keyboard's: shown when the focus moved after a key, not after a touch or
// the mouse (the game's canvas takes their presses without the browser's focus handling, so the
// browser's own :focus-visible would still follow a key pressed before them).
let keyboardFocus = false;
window.addEventListener('keydown', () => { keyboardFocus = true; }, { capture: true, passive: true });
window.addEventListener('pointerdown', () => { keyboardFocus = false; }, { capture: true, passive: true });

const mirror = {
  root: document.getElementById('mirror'),
  live: document.getElementById('live'),
  screen: document.getElementById('screen'),
  dialog: document.getElementById('dialog'),
  ring: document.getElementById('ring'),
  last: '',
  textsKey: '',
  buttonsKey: '',
  lastLive: '',
  pendingLive: '',
  popup: false,
  returnTo: null,  // the path of the button that had the focus before the popup
  at: 0,
  refresh(now, force) {
    if (!game || (!force && now - this.at < 200)) return;
    this.at = now;
    const text = game.mirror();
    const m = JSON.parse(text);
    const live = m.live.join('\n');
    // Narration that is still being typed out is announced once it stands still.
    if (live !== this.lastLive && live === this.pendingLive) {
      this.lastLive = live;
      this.live.textContent = live;
    }
    this.pendingLive = live;
    if (text === this.last) return;
    this.last = text;
    const focused = document.activeElement && document.activeElement.dataset ? document.activeElement.dataset.path : null;
    const into = m.popup ? this.dialog : this.screen;
    const other = m.popup ? this.screen : this.dialog;
    // The texts change while narration is typed out; the buttons (and the focus) stay as they are.
    const textsKey = JSON.stringify([m.popup, m.texts]);
    if (textsKey !== this.textsKey) {
      this.textsKey = textsKey;
      other.querySelector('.texts').replaceChildren();
      into.querySelector('.texts').replaceChildren(...m.texts.map((t, i) => {
        const p = document.createElement('p');
        p.textContent = t;
        if (i === 0 && m.popup) p.id = 'dialog-title';
        return p;
      }));
    }
    const buttonsKey = JSON.stringify([m.popup, m.buttons]);
    if (buttonsKey === this.buttonsKey) return;
    this.buttonsKey = buttonsKey;
    other.querySelector('.buttons').replaceChildren();
    const buttons = into.querySelector('.buttons');
    buttons.replaceChildren(...m.buttons.map((b) => {
      const el = document.createElement('button');
      el.type = 'button';
      el.textContent = b.caption;
      el.dataset.path = b.path;
      el.dataset.box = JSON.stringify([b.x, b.y, b.w, b.h]);
      el.addEventListener('click', () => this.press(el));
      el.addEventListener('focus', () => { if (keyboardFocus) this.showRing(el); });
      el.addEventListener('blur', () => { this.ring.hidden = true; });
      return el;
    }));
    if (m.popup) this.dialog.setAttribute('aria-labelledby', 'dialog-title');
    this.dialog.hidden = !m.popup;
    this.screen.inert = m.popup;
    this.screen.hidden = m.popup;
    const find = (root, path) => path && [...root.querySelectorAll('button')].find((b) => b.dataset.path === path);
    if (m.popup && !this.popup) {
      this.returnTo = focused;
      (this.dialog.querySelector('button') || this.dialog).focus({ preventScroll: true });
    } else if (!m.popup && this.popup) {
      const back = find(this.screen, this.returnTo) || this.screen.querySelector('button');
      if (back && this.returnTo !== null) back.focus({ preventScroll: true });
      this.returnTo = null;
    } else if (focused) {
      const again = find(into, focused);
      if (again) again.focus({ preventScroll: true });
      else if (this.root.contains(document.activeElement) || document.activeElement === document.body) {
        const first = into.querySelector('button');
        if (first && focused !== undefined) first.focus({ preventScroll: true });
      }
    }
    this.popup = m.popup;
  },
  press(el) {
    if (!game || quitted) return;
    audio.unlock();
    const [x, y] = JSON.parse(el.dataset.box);
    if (game.pointerDown(x, y)) {
      openField();
      return;
    }
    requestAnimationFrame(() => requestAnimationFrame(() => { if (game) game.pointerUp(x, y); }));
  },
  showRing(el) {
    const [x, y, w, h] = JSON.parse(el.dataset.box);
    const rect = canvas.getBoundingClientRect();
    const k = rect.width / canvas.width;
    Object.assign(this.ring.style, { left: `${rect.left + (x - w / 2) * k + window.scrollX - 3}px`,
                                     top: `${rect.top + (y - h / 2) * k + window.scrollY - 3}px`,
                                     width: `${w * k + 6}px`, height: `${h * k + 6}px` });
    this.ring.hidden = false;
  },
};

// ------------------------------------------------------------------ pointer and keys

let pointerId = null;

canvas.addEventListener('pointerdown', (e) => {
  if (!game || quitted || !e.isPrimary || (e.pointerType === 'mouse' && e.button !== 0)) return;
  e.preventDefault();
  audio.unlock();
  pointerId = e.pointerId;
  try { canvas.setPointerCapture(e.pointerId); } catch (err) { /* not capturable */ }
  const [x, y] = canvasPoint(e);
  if (game.pointerDown(x, y)) openField();
  else if (!ime.hidden) closeField();
});
// A finger's gesture counts when it lifts: sound is allowed on these too, before the game hears the
// release (whose button may start the music).
for (const type of ['pointerup', 'touchend', 'click']) window.addEventListener(type, () => audio.unlock(), { capture: true, passive: true });
canvas.addEventListener('pointerup', (e) => {
  if (!game || e.pointerId !== pointerId) return;
  pointerId = null;
  const [x, y] = canvasPoint(e);
  game.pointerUp(x, y);
});
// A press dragged over a list scrolls it (and no longer counts as a press); the wheel scrolls the
// list under the pointer, in notches (a line of the page is a third of one, a touchpad's pixels a
// hundredth).
canvas.addEventListener('pointermove', (e) => {
  if (!game || e.pointerId !== pointerId) return;
  const [x, y] = canvasPoint(e);
  game.pointerMove(x, y);
});
canvas.addEventListener('wheel', (e) => {
  if (!game || quitted) return;
  e.preventDefault();
  const [x, y] = canvasPoint(e);
  const notches = e.deltaMode === 1 ? e.deltaY / 3 : e.deltaMode === 2 ? e.deltaY : e.deltaY / 100;
  game.wheel(x, y, notches);
}, { passive: false });
canvas.addEventListener('pointercancel', (e) => {
  if (!game || e.pointerId !== pointerId) return;
  pointerId = null;
  game.pointerCancel();
});
canvas.addEventListener('contextmenu', (e) => e.preventDefault());

const KEYS = { Escape: 'escape', Enter: 'return', ' ': 'space', Tab: 'tab', Shift: 'shift', Backspace: 'backspace', F12: 'f12',
               ArrowLeft: 'left', ArrowRight: 'right', ArrowUp: 'up', ArrowDown: 'down' };
function keyName(e) {
  if (KEYS[e.key]) return KEYS[e.key];
  if (e.key && e.key.length === 1 && e.key >= '1' && e.key <= '9') return e.key;
  return '';
}
window.addEventListener('keydown', (e) => {
  if (!game || quitted) return;
  audio.unlock();
  const name = keyName(e);
  if (!name) return;
  // Tab moves through the mirror's buttons, and on them Enter and space press, as on any page.
  if (name === 'tab' || (mirror.root.contains(e.target) && (name === 'return' || name === 'space' || name === 'shift'))) return;
  if (name !== 'f12') e.preventDefault();
  if (!e.repeat) game.key(name, true);
});
window.addEventListener('keyup', (e) => {
  if (!game) return;
  const name = keyName(e);
  if (name === 'tab' || (mirror.root.contains(e.target) && (name === 'return' || name === 'space' || name === 'shift'))) return;
  if (name) game.key(name, false);
});

// The phone's back button is the game's back key, as in the app.
function armBack() {
  history.pushState({ lumicel: true }, '');
}
window.addEventListener('popstate', () => {
  if (!game || quitted) return;
  game.key('escape', true);
  requestAnimationFrame(() => requestAnimationFrame(() => game.key('escape', false)));
  armBack();
});

// ------------------------------------------------------------------ frames

// What a frame need not wait for (the mirror of the screen, letting go of pictures no longer
// shown) runs after it, when the page is idle, at most five times a second.
const whenIdle = window.requestIdleCallback ? (f) => requestIdleCallback(f, { timeout: 250 }) : (f) => setTimeout(f, 0);
let houseAt = 0;
let houseDue = false;
function housekeeping(t) {
  if (houseDue || t - houseAt < 200) return;
  houseDue = true;
  houseAt = t;
  whenIdle(() => {
    houseDue = false;
    const now = performance.now();
    mirror.refresh(now, true);
    sweepPictures(now);
  });
}

let last = 0;
function frame(t) {
  if (quitted) return;
  const dt = last ? Math.min((t - last) / 1000, 1 / 3) : 1 / 60;
  last = t;
  const flags = game.frame(dt, t / 1000);
  stats.ticks++;
  if (flags & 1) draw();
  if (firstShown) housekeeping(t);
  if (flags & 2) closeField();
  if (flags & 4) {
    web.quit();
    return;
  }
  if (!ime.hidden) placeField();
  requestAnimationFrame(frame);
}

// The fonts are served beside the page as WOFF2: first their small part with the first screen's
// characters, which the first frame waits for, fetched once the content package is in (so that
// it does not share the network with the module, which is needed first); the whole fonts (every
// Korean syllable a name may hold) after the first frame. A face added later wins over the first
// part, with the same measures.
const FONT_FILES = { [FONTS.regular]: 'NanumSquareRoundR', [FONTS.bold]: 'NanumSquareRoundB' };
function loadFont(family, file) {
  const face = new FontFace(family, `url(fonts/${file}.woff2) format('woff2')`);
  return face.load().then(() => {
    document.fonts.add(face);
    return face;
  });
}
let firstFaces = null;
function loadFirstFonts() {
  if (!firstFaces) {
    firstFaces = Promise.all(Object.entries(FONT_FILES).map(([family, file]) => loadFont(family, `${file}-first`)));
    firstFaces.catch(() => {});
  }
  return firstFaces;
}
// Once the whole fonts are in, the first parts are dropped and every text is measured again (a
// text of another screen, shown meanwhile, may have been measured with a stand-in font).
function loadWholeFonts() {
  Promise.all(Object.entries(FONT_FILES).map(([family, file]) => loadFont(family, file)))
    .then(async () => {
      for (const face of await firstFaces) document.fonts.delete(face);
      measureFont = '';
      wholeRedraw = true;
      if (game) game.fontsChanged();
    })
    .catch(() => {});  // the first part stays in use
}

// The splash's bar follows the content package's download (emscripten reports it as a status line
// "… (done/total)").
const bar = splash.querySelector('.bar > div');
function progress(status) {
  const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(status || '');
  if (m && bar) bar.style.width = `${Math.min(100, (100 * Number(m[1])) / Math.max(1, Number(m[2]))).toFixed(1)}%`;
  else if (!status && bar) bar.style.width = '100%';
  if (!status || (m && Number(m[1]) >= Number(m[2]))) loadFirstFonts();
}

// ------------------------------------------------------------------ offline and updates

// The service worker keeps this version for offline starts. A new version installs in the
// background (the player is told) and is taken on the next start: the page hands over to it and
// loads again before the game starts.
function notice(text) {
  const box = document.getElementById('update');
  if (!box) return;
  box.textContent = text;
  box.hidden = false;
  setTimeout(() => { box.hidden = true; }, 6000);
}

async function takeUpdate() {
  if (!('serviceWorker' in navigator)) return false;
  let reg;
  try { reg = await navigator.serviceWorker.getRegistration(); } catch (e) { return false; }
  if (!reg || !reg.waiting || !navigator.serviceWorker.controller) return false;
  // The files the page preloads and would not read keep the old version busy, and the new one
  // would wait for them before it takes over (and the reload with it): they are read first.
  await Promise.all([...document.querySelectorAll('link[rel="preload"][as="fetch"]')].map(
    (link) => fetch(link.href, { credentials: 'same-origin' }).then((r) => r.arrayBuffer()).catch(() => {})));
  const taken = new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
  reg.waiting.postMessage('take');
  await Promise.race([taken, new Promise((r) => setTimeout(r, 3000))]);
  location.reload();
  return true;
}

function keepOffline() {
  if (!('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register('sw.js').then((reg) => {
    let told = false;
    const tell = () => {
      if (told || !reg.waiting || !navigator.serviceWorker.controller) return;
      told = true;
      notice('새 버전을 받았어요. 다음에 시작할 때 바뀌어요.');
    };
    const watch = (next) => {
      if (next) next.addEventListener('statechange', () => { if (next.state === 'installed') tell(); });
    };
    reg.addEventListener('updatefound', () => watch(reg.installing));
    // The browser looks for a new version as the page loads: it may have found one already.
    watch(reg.installing);
    tell();
  }).catch(() => { /* no offline play in this browser */ });
}

// ------------------------------------------------------------------ start

async function start() {
  if (await takeUpdate()) return;
  if (typeof WebAssembly !== 'object') {
    fail('이 브라우저에서는 게임을 열 수 없어요 (WebAssembly가 없어요).');
    return;
  }
  try {
    module = await createLumicel({
      lumiWeb: web,
      setStatus: progress,
      print: (s) => console.log(s),
      printErr: (s) => console.warn(s),
    });
  } catch (e) {
    fail(`게임을 불러오지 못했어요: ${e && e.message ? e.message : e}`);
    return;
  }
  performance.mark('lumi-module');
  // The game starts (its content and its first scene, which measure no text) while the fonts'
  // first parts may still be coming; its first frame waits for them.
  const fonts = loadFirstFonts();
  game = new module.Game();
  layout();
  if (!game.start(canvas.width, canvas.height)) {
    fail(`게임을 시작할 수 없어요: ${game.error()}`);
    return;
  }
  performance.mark('lumi-game');
  try {
    await fonts;
  } catch (e) {
    fail('글꼴을 읽을 수 없어 게임을 열 수 없어요.');
    return;
  }
  performance.mark('lumi-fonts');
  armBack();
  requestAnimationFrame(frame);
  firstFrameShown.then(keepOffline);
}

window.addEventListener('resize', layout);

// For tests and tools: what the game shows and where its objects are, in page coordinates.
window.lumicel = {
  stats,
  get started() { return !!game && stats.drawn > 0; },
  frames: () => stats.ticks,  // frames of the page (the game's own stop while a full-screen ad shows)
  scene: () => (game ? game.sceneName() : ''),
  adShowing: () => !!game && game.adShowing(),
  dump: () => JSON.parse(game.dump()),
  hasContent: (file) => !!module && module.FS.analyzePath(file).exists,
  prefs: () => JSON.parse(game.prefs()),
  mirror: () => JSON.parse(game.mirror()),
  // What the page holds: the module's memory, the rasterised pictures' pixels, decoded pictures.
  memory: () => ({ wasm: module ? module.HEAP8.length : 0, rasterPixels, rasters: rasters.size,
                   images: images.filter((e) => e && e.state === 'ok').length }),
  // The sound's state: whether the browser lets it play, how many sounds started, which arrived.
  sound: () => ({ state: audio.ctx ? audio.ctx.state : 'none', played: stats.sounds, waiting: audio.waiting.length }),
  // What a press at a page point lands on.
  hit(x, y) {
    const rect = canvas.getBoundingClientRect();
    const k = canvas.width / rect.width;
    return game.hitPath((x - rect.left) * k, (y - rect.top) * k);
  },
  locate(target) {
    const o = JSON.parse(game.locate(target));
    if (o.error) return o;
    const rect = canvas.getBoundingClientRect();
    const k = rect.width / canvas.width;
    return { ...o, x: rect.left + o.x * k, y: rect.top + o.y * k, w: o.w * k, h: o.h * k };
  },
};

start();
