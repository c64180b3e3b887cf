// The phone figures of built web pages, side by side in one run: what a first visit downloads
// before the first playable frame and in all, the time to the first frame over emulated 4G and
// slow 3G with the CPU slowed 4x, and, on a phone at 3x density with the CPU slowed 4x, the frame
// rate and the tab's memory during a date. Each page is served on its own loopback port and
// measured in fresh browser contexts (nothing cached, no service worker: a first visit), the pages
// taking turns.
//   node tests/web/measure.mjs [--runs N] [--dates N] [SITE ...]
//     (default: build-web/site; 7 first visits per network, 3 dates, medians)
// For a before/after table, build the earlier version into another folder and name both.
//
// What makes one run differ from another, and how this keeps it small: a first visit's time over
// 4G is mostly the main thread's own work after the module arrives (the browser compiles each
// WebAssembly function on the main thread the first time it runs, and the slowed CPU slows that
// too). A visit made after another visit of the same page in the same browser, even in a fresh
// context of its own, starts up to 0.4 s quicker: so every timed first visit gets a browser of
// its own, started and shown a blank page before the visit (its own start is not counted). Every
// figure is the median of several visits, printed with its spread; the slowing the CPU really got
// is measured beside the figures (a fixed piece of script timed with and without it), so a run
// on a busy or an idle machine can be told; and each visit is checked for what would make it
// something other than a first visit (a file fetched twice or from a cache, the module not
// compiled while it downloads).
import { chromium } from 'playwright-core';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../../frontends/web/serve.mjs';
import { needChromium } from './chromium.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
let runs = 7;
let dates = 3;
const sites = [];
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--runs') runs = Number(args[++i]);
  else if (args[i] === '--dates') dates = Number(args[++i]);
  else sites.push(path.resolve(args[i]));
}
if (!sites.length) sites.push(path.resolve(process.env.LUMICEL_WEB_SITE || path.join(here, '../../build-web/site')));

// Network conditions of Chromium's DevTools protocol (bytes per second, milliseconds).
const NET = {
  '4G': { latency: 70, downloadThroughput: 9e6 / 8, uploadThroughput: 3e6 / 8 },
  'slow 3G': { latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 },
};
const PHONE = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, locale: 'ko-KR' };
const LAUNCH = {
  executablePath: needChromium(),
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
         '--autoplay-policy=document-user-activation-required',
         '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'],
};

const started = () => window.lumicel && window.lumicel.started;
const firstFrame = () => Math.round(performance.getEntriesByName('lumi-first-frame')[0].startTime);
// Where a first visit's time went: the page's own marks (its script running, the module ready,
// the game started, the fonts' first parts in, the first frame), in ms.
const MARKS = ['lumi-page', 'lumi-module', 'lumi-game', 'lumi-fonts', 'lumi-first-frame'];
const marks = (names) => Object.fromEntries(names.map((n) => {
  const m = performance.getEntriesByName(n)[0];
  return [n, m ? Math.round(m.startTime) : null];
}));
// Bytes the page received (the page and every resource, with headers), in all and up to a time.
const received = (until) => {
  const all = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
  return all.filter((e) => until === undefined || e.responseEnd <= until).reduce((n, e) => n + (e.transferSize || 0), 0);
};

// Counts the page's animation frames from outside its code: every frame, and apart the frames
// that drew on the game's canvas, each timed to the next frame (so a slow draw shows).
function frameProbe() {
  const raf = window.requestAnimationFrame.bind(window);
  const fill = CanvasRenderingContext2D.prototype.fillRect;
  const f = window.__frames = { all: 0, allMs: 0, drawn: 0, drawnMs: 0 };
  let drew = false, prev = 0, prevDrew = false;
  CanvasRenderingContext2D.prototype.fillRect = function (...a) {
    if (this.canvas && this.canvas.id === 'game') drew = true;
    return fill.apply(this, a);
  };
  window.requestAnimationFrame = (cb) => raf((t) => {
    if (prev && t > prev) {
      f.all++;
      f.allMs += t - prev;
      if (prevDrew) {
        f.drawn++;
        f.drawnMs += t - prev;
      }
    }
    prev = t;
    drew = false;
    try { cb(t); } finally { prevDrew = drew; }
  });
}

// What would make a visit something other than a first visit: a file fetched twice or answered
// from a cache, the module not served as WebAssembly (then it is not compiled while it
// downloads) or its streaming compile failing.
const problems = [];
function watch(page, label) {
  const seen = new Map();
  page.on('response', (r) => {
    const file = new URL(r.url()).pathname;
    seen.set(file, (seen.get(file) || 0) + 1);
    if (seen.get(file) === 2) problems.push(`${label}: ${file} fetched twice`);
    if (r.fromServiceWorker() || r.status() === 304) problems.push(`${label}: ${file} from a cache`);
    if (file.endsWith('.wasm') && r.headers()['content-type'] !== 'application/wasm') {
      problems.push(`${label}: ${file} served as ${r.headers()['content-type']}`);
    }
  });
  page.on('console', (m) => {
    if (/wasm streaming compile failed|falling back to ArrayBuffer/i.test(m.text())) problems.push(`${label}: ${m.text()}`);
  });
}

async function fresh(browser, url, { cpu = 1, net = null, scale = 2, probe = false, label = null } = {}) {
  const context = await browser.newContext({ ...PHONE, deviceScaleFactor: scale });
  if (probe) await context.addInitScript(frameProbe);
  const page = await context.newPage();
  if (label) watch(page, label);
  const cdp = await context.newCDPSession(page);
  if (net) await cdp.send('Network.emulateNetworkConditions', { offline: false, ...net });
  if (cpu > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpu });
  await page.goto(url);
  await page.waitForFunction(started, null, { timeout: 180000, polling: 50 });
  return { context, page, cdp };
}

// How much the CPU setting really slowed the page's script: the same piece of work (short slices
// with pauses, as a page's start runs) timed at rate 1 and at the rate, in a blank page.
async function slowing(browser, rate) {
  const context = await browser.newContext();
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  const work = () => page.evaluate(async () => {
    let ms = 0, x = 0;
    for (let k = 0; k < 40; ++k) {
      await new Promise((r) => setTimeout(r, 2));
      const t = performance.now();
      for (let i = 0; i < 4e5; ++i) x = (x * 31 + i) | 0;
      ms += performance.now() - t;
    }
    return ms + (x & 0);
  });
  const timed = async (r) => {
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: r });
    const xs = [];
    for (let i = 0; i < 5; ++i) xs.push(await work());
    return median(xs);
  };
  await timed(1);  // the script compiled and warm
  const plain = await timed(1);
  const slowed = await timed(rate);
  await context.close();
  return slowed / plain;
}

// A first visit on the loopback address: bytes before the first frame, and once the page has
// fetched what it fetches by itself (every sound, the whole fonts) and the game's pictures.
async function download(browser, url) {
  const { context, page } = await fresh(browser, url);
  const count = (until) => page.evaluate(`(${received})(${until})`);
  let last = -1, now = await count();
  for (let i = 0; i < 20 && now !== last; ++i) {
    await page.waitForTimeout(500);
    last = now;
    now = await count();
  }
  const beforeFirst = await count("performance.getEntriesByName('lumi-first-frame')[0].startTime");
  // Everything the site serves, fetched once as a player's visits eventually do.
  const wholeSite = await page.evaluate(async (files) => {
    let n = 0;
    for (const f of files) {
      const r = await fetch(f, { cache: 'no-store' });
      const b = await r.arrayBuffer();
      n += Number(r.headers.get('content-length') || b.byteLength);
    }
    return n;
  }, siteFiles.get(url));
  await context.close();
  return { beforeFirst, visit: now, wholeSite };
}

// The page's files as paths relative to its address.
function listFiles(root, rel = '') {
  const out = [];
  for (const name of readdirSync(path.join(root, rel))) {
    const r = rel ? `${rel}/${name}` : name;
    if (statSync(path.join(root, r)).isDirectory()) out.push(...listFiles(root, r));
    else out.push(r.split('/').map(encodeURIComponent).join('/'));
  }
  return out;
}
const siteFiles = new Map();

// Where a target is, once it can be pressed; then a finger on it.
async function tap(page, target, timeout = 20000) {
  const until = Date.now() + timeout;
  for (;;) {
    const l = await page.evaluate((t) => window.lumicel.locate(t), target);
    if (!l.error && l.active && (l.pressable || l.input) && !(await page.evaluate(() => window.lumicel.adShowing()))) {
      await page.touchscreen.tap(l.x, l.y);
      await page.waitForTimeout(120);
      return;
    }
    if (await page.evaluate(() => window.lumicel.adShowing())) {
      const x = await page.evaluate(() => window.lumicel.locate('ad-close'));
      if (!x.error) await page.touchscreen.tap(x.x, x.y);
    }
    if (Date.now() > until) throw new Error(`${target} never became pressable`);
    await page.waitForTimeout(100);
  }
}

// The memory of the processes, by PSS in bytes: the renderers that hold the page (its frames and
// its service worker, and a spare one the browser keeps ready), the GPU process (the canvases'
// share lives there when drawing is accelerated), and apart the renderer of the browser's own
// interface (--top-chrome-webui), which is no part of the tab.
async function tabMemory(browserCdp) {
  const info = await browserCdp.send('SystemInfo.getProcessInfo');
  const out = { renderer: 0, gpu: 0, ui: 0 };
  for (const p of info.processInfo) {
    if (p.type !== 'renderer' && p.type !== 'GPU') continue;
    try {
      const m = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${p.id}/smaps_rollup`, 'utf8'));
      if (!m) continue;
      const ui = p.type === 'renderer' && /(^|[\s\0])--top-chrome-webui([\s\0]|$)/.test(readFileSync(`/proc/${p.id}/cmdline`, 'utf8'));
      out[p.type === 'GPU' ? 'gpu' : ui ? 'ui' : 'renderer'] += Number(m[1]) * 1024;
    } catch (e) { /* gone */ }
  }
  return out;
}
const most = (a, b) => ({ renderer: Math.max(a.renderer, b.renderer), gpu: Math.max(a.gpu, b.gpu),
                          total: Math.max(a.total || a.renderer + a.gpu, b.renderer + b.gpu),
                          all: Math.max(a.all || a.renderer + a.gpu + a.ui, b.renderer + b.gpu + b.ui) });

// A test played to its result and a date started from it; then, at 3x density with the CPU
// slowed 4x, the date played for 20 s: the page's frame rate and the most memory seen.
async function date(url) {
  const browser = await chromium.launch(LAUNCH);
  try {
    const browserCdp = await browser.newBrowserCDPSession();
    const { context, page, cdp } = await fresh(browser, url, { scale: 3, probe: true });
    await page.waitForTimeout(600);
    const notice = await page.evaluate(() => window.lumicel.locate('@TextMove.MenuPopOff2'));
    if (!notice.error && notice.active) await tap(page, '@TextMove.MenuPopOff2');
    await tap(page, '@ButtonManager.StartButton');
    await tap(page, '@ButtonManager.QuestionButton1');
    for (let k = 0; k < 9; ++k) {
      const count = await page.evaluate(() => window.lumicel.locate('@PlayTest.QuestCount').text);
      await tap(page, k % 2 ? '@PlayTest.Chice2Button' : '@PlayTest.Chice1Button');
      if (k < 8) {
        await page.waitForFunction((c) => window.lumicel.locate('@PlayTest.QuestCount').text !== c, count);
      }
    }
    await tap(page, '@PlayTest.ResultButton');
    await page.waitForFunction(() => window.lumicel.scene() === '결과보기');
    await tap(page, '@ResultPrint.DateButton');
    await tap(page, '@ResultPrint.DateButtonStart');
    await page.waitForFunction(() => window.lumicel.scene() === '데이트하기', null, { timeout: 30000 });
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    // Taps move the date on; the frames are counted in the quiet 1.5 s after each tap, so the
    // measuring does not slow the page it measures.
    let memory = await tabMemory(browserCdp);
    const counted = { all: 0, allMs: 0, drawn: 0, drawnMs: 0 };
    const read = () => page.evaluate(() => ({ ...window.__frames }));
    const t0 = Date.now();
    while (Date.now() - t0 < 30000) {
      if (await page.evaluate(() => window.lumicel.adShowing())) {
        const x = await page.evaluate(() => window.lumicel.locate('ad-close'));
        if (!x.error) await page.touchscreen.tap(x.x, x.y);
      } else {
        const next = await page.evaluate(() => {
          const d = window.lumicel.dump();
          const choice = d.objects.find((o) => o.active && o.binding === 'DateManager.ButtonNameCheak');
          const l = window.lumicel.locate(choice ? choice.path : 'Canvas/NextButton');
          return !l.error && l.active && l.pressable ? l : null;
        });
        if (next) await page.touchscreen.tap(next.x, next.y);
      }
      const a = await read();
      await page.waitForTimeout(1500);
      const b = await read();
      for (const k of Object.keys(counted)) counted[k] += b[k] - a[k];
      memory = most(memory, await tabMemory(browserCdp));
    }
    await context.close();
    return { fps: (1000 * counted.all) / counted.allMs, drawingFps: (1000 * counted.drawn) / counted.drawnMs,
             drawnShare: counted.drawn / counted.all, memory };
  } finally {
    await browser.close();
  }
}

const servers = [];
const urls = [];
for (const site of sites) {
  const { server, url } = await startServer({ root: site, port: 0 });
  servers.push(server);
  urls.push(url);
  siteFiles.set(url, listFiles(site));
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const figures = urls.map(() => ({ load: {}, marks: {}, download: [], date: [] }));
const load = () => os.loadavg()[0].toFixed(1);
const machine = { loads: [load()], slowing: [] };
const browser = await chromium.launch(LAUNCH);
try {
  machine.slowing.push(await slowing(browser, 4));
  for (let i = 0; i < runs; ++i) {
    for (let s = 0; s < urls.length; ++s) {
      figures[s].download.push(await download(browser, urls[s]));
      for (const net of Object.keys(NET)) {
        const own = await chromium.launch(LAUNCH);
        try {
          const blank = await (await own.newContext()).newPage();
          await blank.setContent('<p></p>');
          await blank.waitForTimeout(300);
          await blank.context().close();
          const { page } = await fresh(own, urls[s], { cpu: 4, net: NET[net], label: `${sites[s]} ${net} #${i + 1}` });
          (figures[s].load[net] ||= []).push(await page.evaluate(firstFrame));
          (figures[s].marks[net] ||= []).push(await page.evaluate(marks, MARKS));
        } finally {
          await own.close();
        }
      }
    }
  }
  for (let i = 0; i < dates; ++i) {
    for (let s = 0; s < urls.length; ++s) figures[s].date.push(await date(urls[s]));
  }
  machine.loads.push(load());
  machine.slowing.push(await slowing(browser, 4));
} finally {
  await browser.close();
  for (const s of servers) s.close();
}

const mb = (n) => `${(n / 1e6).toFixed(2)} MB`;
const row = (label, f) => console.log(`${label.padEnd(44)} ${sites.map((_, s) => f(figures[s]).padStart(22)).join('')}`);
console.log(`${''.padEnd(44)} ${sites.map((s) => path.relative(process.cwd(), s).slice(-22).padStart(22)).join('')}`);
row('first visit: received before the first frame', (f) => mb(median(f.download.map((d) => d.beforeFirst))));
row("first visit: the page's own fetches until quiet", (f) => mb(median(f.download.map((d) => d.visit))));
row('every file of the site, as sent', (f) => mb(f.download[0].wholeSite));
for (const net of Object.keys(NET)) {
  row(`first frame, ${net}, CPU 4x (median)`, (f) => `${(median(f.load[net]) / 1000).toFixed(2)} s`);
  row(`  (runs)`, (f) => f.load[net].map((t) => (t / 1000).toFixed(1)).join(' '));
  row('  (fastest, middle half, slowest)', (f) => {
    const xs = [...f.load[net]].sort((a, b) => a - b).map((t) => (t / 1000).toFixed(2));
    return `${xs[0]} ${xs[Math.floor(xs.length / 4)]}–${xs[Math.floor((3 * xs.length) / 4)]} ${xs[xs.length - 1]}`;
  });
  row('  page, module, game, fonts, frame (medians)', (f) => MARKS.map((n) => {
    const xs = f.marks[net].map((m) => m[n]).filter((x) => x !== null);
    return xs.length ? (median(xs) / 1000).toFixed(2) : '-';
  }).join(' '));
}
row('date at 3x density, CPU 4x: frames/s', (f) => f.date.map((d) => d.fps.toFixed(1)).join(' '));
row('  frames/s while drawing', (f) => f.date.map((d) => d.drawingFps.toFixed(1)).join(' '));
row('  share of frames drawn', (f) => f.date.map((d) => `${Math.round(100 * d.drawnShare)}%`).join(' '));
const mem = (f, k) => f.date.map((d) => `${Math.round(d.memory[k] / 1e6)} MB`).join(' ');
row("  tab memory, most: the page's renderers", (f) => mem(f, 'renderer'));
row("  the page's renderers + GPU", (f) => mem(f, 'total'));
row("  every renderer + GPU (the browser's UI too)", (f) => mem(f, 'all'));
console.log(`the machine's load: ${machine.loads.join(' at the start, ')} at the end; the CPU setting 4x slowed the script ` +
            `${machine.slowing.map((x) => x.toFixed(1)).join('x at the start, ')}x at the end`);
if (problems.length) {
  console.log('not a first visit as a phone player makes it:');
  for (const p of [...new Set(problems)]) console.log(`  ${p}`);
}
