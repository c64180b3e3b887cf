// The settings popup in a browser at a phone's size: the full-screen row is there where the
// browser allows the full screen and takes the page full screen and back with a finger; where the
// browser does not allow it (an iPhone's Safari, a frame without leave) the row is hidden and the
// card closes up over it. The date's switches and the larger text write their keys.
//   node tests/web/settings.mjs      (after ./scripts/web.sh build)
// Environment: LUMICEL_WEB_SITE (the built page), LUMICEL_CHROMIUM (the browser), LUMICEL_SHOTS,
// LUMICEL_PHONE (the viewport in CSS pixels, 390x844 by default).
import { chromium } from 'playwright-core';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../../frontends/web/serve.mjs';
import { findChromium } from './chromium.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const site = path.resolve(process.env.LUMICEL_WEB_SITE || path.join(root, 'build-web/site'));
const shots = path.resolve(process.env.LUMICEL_SHOTS || path.join(root, 'build-web/shots'));
const [phoneW, phoneH] = (process.env.LUMICEL_PHONE || '390x844').split('x').map(Number);
const PHONE = { width: phoneW, height: phoneH };
const CARD = 'Canvas/SettingPopUp/Card';

let passed = 0, failed = 0;
function expect(cond, message) {
  if (!cond) throw new Error(message);
}

// One phone: a page of its own, and the game's view of it.
async function openPhone(browser, url, { fullscreenAllowed }) {
  const context = await browser.newContext({ viewport: PHONE, deviceScaleFactor: 2, isMobile: true, hasTouch: true, locale: 'ko-KR' });
  if (!fullscreenAllowed) {
    await context.addInitScript(() => {
      Object.defineProperty(Document.prototype, 'fullscreenEnabled', { get: () => false, configurable: true });
    });
  }
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  const locate = (t) => page.evaluate((x) => window.lumicel.locate(x), t);
  const frames = async (n) => {
    const start = await page.evaluate(() => window.lumicel.frames());
    await page.waitForFunction((s) => window.lumicel.frames() >= s, start + n);
  };
  const waitFor = async (what, fn, timeout = 15000) => {
    const until = Date.now() + timeout;
    while (Date.now() < until) {
      const v = await fn();
      if (v) return v;
      await page.waitForTimeout(50);
    }
    throw new Error(`timed out waiting for ${what}`);
  };
  const tap = async (target) => {
    const o = await waitFor(`${target} to be pressable`, async () => {
      const l = await locate(target);
      if (l.error) throw new Error(l.error);
      return l.active && l.pressable ? l : null;
    });
    await page.touchscreen.tap(o.x, o.y);
    await frames(3);
  };
  await page.goto(url);
  await page.waitForFunction(() => window.lumicel && window.lumicel.started, null, { timeout: 30000 });
  await frames(30);
  const notice = await locate('@TextMove.MenuPopOff2');
  if (!notice.error && notice.active) await tap('@TextMove.MenuPopOff2');
  await frames(10);
  await tap('Canvas/SettingButton');
  return { context, page, problems, locate, frames, waitFor, tap };
}

async function step(name, fn) {
  try {
    await fn();
    passed++;
    console.log(`ok    ${name}`);
  } catch (e) {
    failed++;
    console.log(`FAIL  ${name}\n      ${e.stack || e.message}`);
  }
}

async function main() {
  const executablePath = findChromium();
  if (!executablePath) {
    console.log('FAIL  no chromium on PATH (./scripts/install-deps.sh --test installs it, or set LUMICEL_CHROMIUM)');
    process.exit(1);
  }
  mkdirSync(shots, { recursive: true });
  const { server, url } = await startServer({ root: site, port: 0 });
  const browser = await chromium.launch({ executablePath, args: ['--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'] });
  try {
    await step('the full-screen row takes the page full screen and back where the browser allows it', async () => {
      const phone = await openPhone(browser, url, { fullscreenAllowed: true });
      try {
        const row = await phone.locate(`${CARD}/FullscreenSwitch`);
        expect(row.active, 'the full-screen row is hidden');
        const card = await phone.locate(CARD), close = await phone.locate(`${CARD}/CloseButton`);
        expect(close.y + close.h / 2 <= card.y + card.h / 2 && row.y > (await phone.locate(`${CARD}/LargerTextSwitch`)).y,
               'the row or the close button lies outside the card');
        await phone.page.screenshot({ path: path.join(shots, `settings-fullscreen-row-${phoneW}x${phoneH}.png`) });
        await phone.tap(`${CARD}/FullscreenSwitch`);
        await phone.waitFor('the full screen', () => phone.page.evaluate(() => !!document.fullscreenElement));
        await phone.waitFor('the row to say on', async () => (await phone.locate(`${CARD}/FullscreenSwitch/State`)).text === '켜짐');
        await phone.tap(`${CARD}/FullscreenSwitch`);
        await phone.waitFor('the page back', () => phone.page.evaluate(() => !document.fullscreenElement));
        await phone.waitFor('the row to say off', async () => (await phone.locate(`${CARD}/FullscreenSwitch/State`)).text === '꺼짐');
        expect(phone.problems.length === 0, phone.problems.join('; '));
      } finally {
        await phone.context.close();
      }
    });

    await step('the full-screen row is hidden where the browser does not allow it', async () => {
      const phone = await openPhone(browser, url, { fullscreenAllowed: false });
      try {
        expect(!(await phone.page.evaluate(() => document.fullscreenEnabled)), 'the browser still allows it');
        expect(!(await phone.locate(`${CARD}/FullscreenSwitch`)).active, 'the full-screen row is shown');
        const card = await phone.locate(CARD), close = await phone.locate(`${CARD}/CloseButton`);
        const larger = await phone.locate(`${CARD}/LargerTextSwitch`);
        expect(close.y > larger.y && close.y + close.h / 2 <= card.y + card.h / 2, 'the close button lies outside the card');
        expect(close.y - larger.y < larger.h * 1.8, 'the card did not close up over the hidden row');
        await phone.page.screenshot({ path: path.join(shots, `settings-no-fullscreen-${phoneW}x${phoneH}.png`) });

        // The other rows work the same way on the page.
        await phone.tap(`${CARD}/AutoPace/Fast`);
        await phone.tap(`${CARD}/SkipUnreadSwitch`);
        await phone.tap(`${CARD}/LargerTextSwitch`);
        const prefs = (await phone.page.evaluate(() => window.lumicel.prefs())).entries;
        const value = (k) => (prefs[k] ? prefs[k].value : undefined);
        expect(value('자동진행속도') === 2 && value('안읽은대사넘기기') === 1 && value('큰글씨') === 1,
               `the store holds ${JSON.stringify(prefs)}`);
        await phone.page.screenshot({ path: path.join(shots, `settings-larger-text-${phoneW}x${phoneH}.png`) });
        expect(phone.problems.length === 0, phone.problems.join('; '));
      } finally {
        await phone.context.close();
      }
    });
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.log(`FAIL  ${e.stack || e.message}`);
  process.exit(1);
});
