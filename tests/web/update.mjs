// A new version of the page, as a player meets it: a copy of the built page (version A) is served
// and visited, so its service worker keeps it; the copy is then built again as version B (its
// page changed, its service worker written anew with the new version). The next visit still
// plays A while B installs in the background, and says so; the visit after it plays B.
//   node tests/web/update.mjs      (after ./scripts/web.sh build)
// Environment: LUMICEL_WEB_SITE (the built page), LUMICEL_CHROMIUM (the browser).
import { chromium } from 'playwright-core';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../../frontends/web/serve.mjs';
import { needChromium } from './chromium.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const site = path.resolve(process.env.LUMICEL_WEB_SITE || path.join(root, 'build-web/site'));
const NOTICE = '새 버전을 받았어요. 다음에 시작할 때 바뀌어요.';

function expect(ok, message) {
  if (!ok) throw new Error(message);
}

// The version a visit plays: the build mark of its page ('A' where the page has none), and what
// the service worker of the registration that controls it holds.
const visited = (page) => page.evaluate(async () => {
  const mark = document.querySelector('meta[name="lumicel-build"]');
  const reg = await navigator.serviceWorker.getRegistration();
  return { build: mark ? mark.content : 'A', controlled: !!navigator.serviceWorker.controller,
           waiting: !!(reg && reg.waiting) };
});

async function visit(page, url, which) {
  await page.goto(url);
  const started = await page.waitForFunction(() => window.lumicel && window.lumicel.started, null, { timeout: 30000 })
    .then(() => true, () => false);
  if (!started) {
    const status = await page.evaluate(() => document.querySelector('#splash .status').textContent).catch((e) => e.message);
    throw new Error(`the ${which} visit did not start (${status})`);
  }
}

// Shows the notice within the time, watched often enough not to miss it (it stays for a few seconds).
async function noticeShown(page, ms) {
  return page.waitForFunction((text) => {
    const box = document.getElementById('update');
    return box && !box.hidden && box.textContent === text;
  }, NOTICE, { timeout: ms, polling: 50 }).then(() => true, () => false);
}

const copy = mkdtempSync(path.join(tmpdir(), 'lumicel-update-'));
cpSync(site, copy, { recursive: true });
const { server, url } = await startServer({ root: copy, port: 0 });
let passed = 0, failed = 0;
try {
  const browser = await chromium.launch({
    executablePath: needChromium(),
    args: ['--disable-background-networking', '--disable-component-update', '--no-first-run',
           '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'],
  });
  try {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true });
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(e.message));
    page.on('crash', () => problems.push('the page crashed'));
    try {
      // Version A, kept by its service worker.
      await visit(page, url, 'first');
      await page.evaluate(() => navigator.serviceWorker.ready);
      await visit(page, url, 'second');
      let v = await visited(page);
      expect(v.build === 'A' && v.controlled, `the first version is not kept: ${JSON.stringify(v)}`);

      // Version B: the page changes and the build writes its service worker again.
      const index = path.join(copy, 'index.html');
      writeFileSync(index, readFileSync(index, 'utf8').replace('<head>', '<head>\n<meta name="lumicel-build" content="B">'));
      execFileSync('node', [path.join(root, 'frontends/web/offline.mjs'), path.join(root, 'frontends/web'), copy], { stdio: 'ignore' });

      // The next start plays A, fetches B in the background and says so.
      await visit(page, url, 'third');
      const told = await noticeShown(page, 30000);
      v = await visited(page);
      expect(told, `no notice of the new version (${JSON.stringify(v)})`);
      expect(v.build === 'A' && v.waiting, `the new version was not kept waiting behind the one playing: ${JSON.stringify(v)}`);

      // The start after it plays B, without the notice again.
      await visit(page, url, 'fourth');
      await page.waitForFunction(() => document.querySelector('meta[name="lumicel-build"]'), null, { timeout: 15000 })
        .catch(() => {});
      v = await visited(page);
      expect(v.build === 'B' && v.controlled && !v.waiting, `the new version was not taken: ${JSON.stringify(v)}`);
      expect(!(await noticeShown(page, 1500)), 'the notice came again after the new version was taken');
      expect(problems.length === 0, `page errors: ${problems.join('; ')}`);
      console.log('ok    a new version is fetched in the background, told about, and taken on the next start');
      ++passed;
    } catch (e) {
      console.log(`FAIL  a new version is fetched in the background, told about, and taken on the next start: ${e.message}`);
      ++failed;
    }
  } finally {
    await browser.close();
  }
} finally {
  server.close();
  rmSync(copy, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
