// 루미셀 in the browser: loads the module and its content, draws the game's commands on a 2D
// canvas, plays sound through Web Audio and passes touch, mouse, keyboard and text input to the
// game. The module calls back into `web` (Module.lumiWeb) for the platform's services.
import createLumicel from './lumicel.js';

performance.mark('lumi-page');

const canvas = document.getElementById('game');
const ime = document.getElementById('ime');
const splash = document.getElementById('splash');
const ctx = canvas.getContext('2d', { alpha: false });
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

const audio = {
  ctx: null,
  buffers: new Map(),   // file -> Promise<AudioBuffer|null>
  voices: new Map(),    // voice -> { source, gain, file, loop, volume, at }
  wasRunning: false,

  context() {
    if (!this.ctx) {
      const AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) return null;
      this.ctx = new AC();
    }
    return this.ctx;
  },
  // Browsers start sound only after the player touches the page.
  unlock() {
    const c = this.context();
    if (c && c.state === 'suspended' && !document.hidden) c.resume().catch(() => {});
  },
  // The generated sounds are served beside the page (the module's files hold their headers only);
  // any other sound is read from the module's files.
  bytes(file) {
    const fromFiles = () => {
      const b = module.FS.readFile(file);
      return b.buffer.slice(b.byteOffset, b.byteOffset + b.byteLength);
    };
    if (!file.startsWith(SERVED_SOUNDS)) return Promise.resolve().then(fromFiles);
    const url = 'sounds/' + file.slice(SERVED_SOUNDS.length).split('/').map(encodeURIComponent).join('/');
    return fetch(url).then((r) => (r.ok ? r.arrayBuffer() : fromFiles()));
  },
  buffer(file) {
    let p = this.buffers.get(file);
    if (!p) {
      const c = this.context();
      if (!c) return Promise.resolve(null);
      p = this.bytes(file)
        .then((data) => new Promise((resolve, reject) => c.decodeAudioData(data, resolve, reject)))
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
    const c = this.context();
    if (!c) return;
    const v = { source: null, gain: null, file, loop, volume, at: performance.now() };
    this.voices.set(voice, v);
    this.buffer(file).then((buf) => {
      if (!buf || this.voices.get(voice) !== v) return;
      // A short effect asked for while sound was still locked, or long ago, is not played late.
      if (!loop && (c.state !== 'running' || performance.now() - v.at > 300)) {
        this.voices.delete(voice);
        return;
      }
      v.gain = c.createGain();
      v.gain.gain.value = v.volume;
      v.gain.connect(c.destination);
      v.source = c.createBufferSource();
      v.source.buffer = buf;
      v.source.loop = loop;
      v.source.connect(v.gain);
      v.source.onended = () => {
        if (this.voices.get(voice) === v) this.voices.delete(voice);
      };
      v.source.start();
      stats.sounds++;
    });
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
  },
  volume(voice, volume) {
    const v = this.voices.get(voice);
    if (!v) return;
    v.volume = volume;
    if (v.gain) v.gain.gain.value = volume;
  },
  // Decodes every packaged sound while the player looks at the first screen.
  prefetch(dir) {
    let names;
    try { names = module.FS.readdir(dir); } catch (e) { return; }
    for (const n of names) {
      if (n === '.' || n === '..') continue;
      const path = `${dir}/${n}`;
      if (module.FS.isDir(module.FS.stat(path).mode)) this.prefetch(path);
      else if (n.endsWith('.wav')) this.buffer(path);
    }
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

const web = {
  online: () => navigator.onLine,
  openUrl(url) {
    let u;
    try { u = new URL(url); } catch (e) { return; }
    if (u.protocol !== 'https:') return;
    window.open(u.href, '_blank', 'noopener,noreferrer');
  },
  // Copies the message and, where the browser has one, also offers the share sheet. What the game
  // tells the player follows the copy alone.
  share(subject, title, text) {
    const copied = copyToClipboard(text);
    if (navigator.share) {
      try {
        navigator.share({ title: title || subject, text }).catch(() => {});
      } catch (e) { /* no share sheet now */ }
    }
    return copied;
  },
  quit() {
    quitted = true;
    if (audio.ctx) audio.ctx.suspend().catch(() => {});
    ime.blur();
    splash.hidden = false;
    splash.classList.add('ended');
    splash.querySelector('.status').textContent = '루미셀을 마쳤어요. 다시 하려면 새로 고침해 주세요.';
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

const PICTURE_BUDGET = 24 * 1024 * 1024;  // pixels of rasterised pictures kept
const images = [];                        // id -> { state, img, file }
const rasters = new Map();                // key -> canvas (insertion order = least recently used first)
let rasterPixels = 0;

function image(id) {
  let e = images[id];
  if (e) return e;
  const file = game.imageFile(id);
  e = images[id] = { state: 'loading', img: null, file };
  let bytes;
  try {
    bytes = module.FS.readFile(file);
  } catch (err) {
    e.state = 'failed';
    game.report(`그림 파일을 읽을 수 없어요: ${file}`);
    return e;
  }
  const type = file.endsWith('.svg') ? 'image/svg+xml' : file.endsWith('.png') ? 'image/png' : 'application/octet-stream';
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const img = new Image();
  img.onload = () => {
    e.state = img.naturalWidth > 0 && img.naturalHeight > 0 ? 'ok' : 'failed';
    e.img = img;
    URL.revokeObjectURL(url);
    game.invalidate();
  };
  img.onerror = () => {
    e.state = 'failed';
    URL.revokeObjectURL(url);
    game.report(`그림 파일을 읽을 수 없어요: ${file}`);
    game.invalidate();
  };
  img.src = url;
  return e;
}

// A size that moves is drawn from a few rasterised sizes, each made once.
function quantise(n) {
  if (n <= 32) return n;
  const step = Math.max(1, Math.floor(n / 48));
  return Math.ceil(n / step) * step;
}

function raster(id, e, w, h, tint) {
  const qw = Math.min(quantise(Math.ceil(w - 0.01)), 4096);
  const qh = Math.min(quantise(Math.ceil(h - 0.01)), 4096);
  const key = `${id}:${qw}x${qh}:${tint || ''}`;
  let c = rasters.get(key);
  if (c) {
    rasters.delete(key);
    rasters.set(key, c);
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
  rasters.set(key, c);
  rasterPixels += qw * qh;
  for (const [k, old] of rasters) {
    if (rasterPixels <= PICTURE_BUDGET || k === key) break;
    rasterPixels -= old.width * old.height;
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

const stats = { ticks: 0, drawn: 0, drawMs: 0, maxDrawMs: 0, firstFrame: 0, sounds: 0 };

function colour(r, g, b, a) {
  return `rgba(${Math.round(r * 255)},${Math.round(g * 255)},${Math.round(b * 255)},${a})`;
}

function draw() {
  const t0 = performance.now();
  const cmd = game.commands();
  const strings = game.strings().split('\0');
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.fillStyle = CREAM;
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  let i = 0;
  while (i < cmd.length) {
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
        ctx.drawImage(raster(id >= 0 && e === images[id] ? id : fallback, e, fw, fh, tint), -fw / 2, -fh / 2, fw, fh);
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
    audio.prefetch('/gen/sounds');
  }
}

// ------------------------------------------------------------------ size

function layout() {
  const vw = window.innerWidth, vh = window.innerHeight;
  // A phone fills the screen; a wide window shows a phone-shaped column.
  const cssW = Math.min(vw, Math.round(vh * 9 / 16));
  const cssH = vh;
  dpr = window.devicePixelRatio || 1;
  canvas.style.width = `${cssW}px`;
  canvas.style.height = `${cssH}px`;
  const w = Math.max(1, Math.round(cssW * dpr)), h = Math.max(1, Math.round(cssH * dpr));
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w;
    canvas.height = h;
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
canvas.addEventListener('pointerup', (e) => {
  if (!game || e.pointerId !== pointerId) return;
  pointerId = null;
  const [x, y] = canvasPoint(e);
  game.pointerUp(x, y);
});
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
  if (name !== 'f12') e.preventDefault();
  if (!e.repeat) game.key(name, true);
});
window.addEventListener('keyup', (e) => {
  if (!game) return;
  const name = keyName(e);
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

let last = 0;
function frame(t) {
  if (quitted) return;
  const dt = last ? Math.min((t - last) / 1000, 1 / 3) : 1 / 60;
  last = t;
  const flags = game.frame(dt, t / 1000);
  stats.ticks++;
  if (flags & 1) draw();
  if (flags & 2) closeField();
  if (flags & 4) {
    web.quit();
    return;
  }
  if (!ime.hidden) placeField();
  requestAnimationFrame(frame);
}

async function loadFont(family, file) {
  const bytes = module.FS.readFile(file);
  const face = new FontFace(family, bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
  await face.load();
  document.fonts.add(face);
}

// ------------------------------------------------------------------ start

async function start() {
  if (typeof WebAssembly !== 'object') {
    fail('이 브라우저에서는 게임을 열 수 없어요 (WebAssembly가 없어요).');
    return;
  }
  try {
    module = await createLumicel({
      lumiWeb: web,
      print: (s) => console.log(s),
      printErr: (s) => console.warn(s),
    });
  } catch (e) {
    fail(`게임을 불러오지 못했어요: ${e && e.message ? e.message : e}`);
    return;
  }
  performance.mark('lumi-module');
  try {
    await Promise.all([
      loadFont(FONTS.regular, '/content/fonts/NanumSquareRoundR.ttf'),
      loadFont(FONTS.bold, '/content/fonts/NanumSquareRoundB.ttf'),
    ]);
  } catch (e) {
    fail('글꼴을 읽을 수 없어 게임을 열 수 없어요.');
    return;
  }
  performance.mark('lumi-fonts');
  game = new module.Game();
  layout();
  if (!game.start(canvas.width, canvas.height)) {
    fail(`게임을 시작할 수 없어요: ${game.error()}`);
    return;
  }
  armBack();
  requestAnimationFrame(frame);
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
