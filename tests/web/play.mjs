// The game in a browser, played as a player on a phone would: Chromium at a phone's size loads
// the built page from the loopback server and, with touches on the canvas and text typed through
// the browser's own field, plays the test to its result (closing the full-screen ad), saves the
// result in a slot, reloads the page and finds the slot, and plays a date to its grade. It takes
// screenshots on the way (build-web/shots/) and measures the page's files and the time from page
// load to the first drawn frame.
//   node tests/web/play.mjs      (after ./scripts/web.sh build)
// Environment: LUMICEL_WEB_SITE (the built page), LUMICEL_CHROMIUM (the browser), LUMICEL_SHOTS.
import { chromium } from 'playwright-core';
import { accessSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { gzipSync } from 'node:zlib';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../../frontends/web/serve.mjs';
import { findChromium } from './chromium.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const site = path.resolve(process.env.LUMICEL_WEB_SITE || path.join(root, 'build-web/site'));
const shots = path.resolve(process.env.LUMICEL_SHOTS || path.join(root, 'build-web/shots'));
const PHONE = { width: 390, height: 844 };  // CSS pixels of a common phone, drawn at 2x

// ------------------------------------------------------------------ set-up

// Each file of the page (a folder as one entry): its size, and what it weighs sent with gzip, as
// the server sends it.
function pageFiles() {
  const files = {};
  const add = (entry, file) => {
    const bytes = readFileSync(file);
    const f = files[entry] || (files[entry] = { bytes: 0, gzip: 0, files: 0 });
    f.bytes += bytes.length;
    f.gzip += gzipSync(bytes, { level: 6 }).length;
    f.files++;
  };
  const walk = (dir, entry) => {
    for (const name of readdirSync(dir)) {
      const file = path.join(dir, name);
      if (statSync(file).isDirectory()) walk(file, entry || `${name}/`);
      else add(entry || name, file);
    }
  };
  walk(site, '');
  return files;
}
const settings = JSON.parse(readFileSync(path.join(root, 'content/settings.json'), 'utf8'));

// ------------------------------------------------------------------ checks

let passed = 0, failed = 0, skipped = 0;
const results = [];
let page = null;

async function step(name, fn) {
  const t0 = Date.now();
  try {
    await fn();
    passed++;
    results.push(`ok    ${name} (${Date.now() - t0} ms)`);
    console.log(`ok    ${name}`);
    return true;
  } catch (e) {
    failed++;
    results.push(`FAIL  ${name}: ${e.message}`);
    console.log(`FAIL  ${name}\n      ${e.stack || e.message}`);
    if (page) await page.screenshot({ path: path.join(shots, `failed-${name.replace(/[^\w가-힣]+/g, '-')}.png`) }).catch(() => {});
    return false;
  }
}
function skip(name, why) {
  skipped++;
  results.push(`skip  ${name}: ${why}`);
  console.log(`skip  ${name}: ${why}`);
}
function expect(cond, message) {
  if (!cond) throw new Error(message);
}

// ------------------------------------------------------------------ playing

const game = {
  scene: () => page.evaluate(() => window.lumicel.scene()),
  frames: () => page.evaluate(() => window.lumicel.frames()),
  locate: (target) => page.evaluate((t) => window.lumicel.locate(t), target),
  dump: () => page.evaluate(() => window.lumicel.dump()),
  prefs: () => page.evaluate(() => window.lumicel.prefs().entries),
  adShowing: () => page.evaluate(() => window.lumicel.adShowing()),
};

async function shot(name) {
  await page.screenshot({ path: path.join(shots, `${name}.png`) });
}

async function waitFor(what, fn, timeout = 15000) {
  const until = Date.now() + timeout;
  let last;
  while (Date.now() < until) {
    last = await fn();
    if (last) return last;
    await page.waitForTimeout(50);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// Lets the game run n more frames.
async function frames(n) {
  const start = await game.frames();
  await waitFor(`${n} frames`, async () => (await game.frames()) >= start + n);
}

async function waitScene(name, timeout) {
  await waitFor(`the scene ${name}`, async () => (await game.scene()) === name, timeout);
  await frames(2);
}

// A finger on the canvas where the target is drawn, once it can be pressed.
async function tap(target, { timeout = 15000 } = {}) {
  const o = await waitFor(`${target} to be pressable`, async () => {
    const l = await game.locate(target);
    if (l.error) throw new Error(l.error);
    return l.active && (l.pressable || l.input) ? l : null;
  }, timeout);
  await page.touchscreen.tap(o.x, o.y);
  await frames(3);
  return o;
}

async function textOf(target) {
  const l = await game.locate(target);
  if (l.error) throw new Error(l.error);
  return l.text;
}

// A downloaded result card: its name, a PNG of 1080 x 1350 that is more than one colour's worth.
async function expectCard(download, name) {
  expect(download.suggestedFilename() === name, `the download is named ${download.suggestedFilename()}`);
  const bytes = readFileSync(await download.path());
  expect(bytes.readUInt32BE(0) === 0x89504E47, 'the download is no PNG');
  const w = bytes.readUInt32BE(16), h = bytes.readUInt32BE(20);
  expect(w === 1080 && h === 1350, `the card is ${w} x ${h}`);
  expect(bytes.length > 50000, `the card is ${bytes.length} bytes: nearly empty`);
  const kept = path.join(shots, name.replace('lumicel-', 'card-'));
  writeFileSync(kept, bytes);
  let read = null;
  try {
    read = execFileSync('zbarimg', ['--raw', '-q', kept], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
  } catch (e) {
    if (e.code !== 'ENOENT') read = '';  // zbar-tools missing: the code is not read
  }
  expect(read === null || read === settings.OwnStorePageUrl, `the card's QR code reads ${JSON.stringify(read)}`);
}

// Closes a full-screen ad with its close control (a finger, or the mouse), or the back key.
async function closeAdIfShown(how = 'touch') {
  if (!(await game.adShowing())) return false;
  await frames(2);
  const x = await game.locate('ad-close');
  if (how === 'mouse') await page.mouse.click(x.x, x.y);
  else if (how === 'key') await page.keyboard.press('Escape');
  else await page.touchscreen.tap(x.x, x.y);
  await waitFor('the full-screen ad to close', async () => !(await game.adShowing()));
  await frames(2);
  return true;
}

// The main menu may open with the new-app notice over it: closed with its own button.
async function closeMenuNotice(name) {
  await frames(30);
  const close = await game.locate('@TextMove.MenuPopOff2');
  if (close.error || !close.active) return;
  if (name) await shot(name);
  await tap('@TextMove.MenuPopOff2');
  await waitFor('the notice to close', async () => !(await game.locate('@TextMove.MenuPopOff2')).active);
  await frames(10);
}

// Types into the game's text field the way the phone's keyboard does: a tap opens the browser's
// own field over it, and the text arrives through it.
async function typeInto(target, text) {
  await tap(target);
  await waitFor('the keyboard field', () => page.evaluate(() => document.activeElement && document.activeElement.id === 'ime'));
  await page.keyboard.insertText(text);
  await frames(2);
}

// Types the last syllable through an input method's composition, as a Korean keyboard does: the
// field keeps the committed text while the syllable is being composed.
async function composeInto(target, committed, syllable, jamo) {
  await typeInto(target, committed);
  const during = await page.evaluate(async ([field, base, parts]) => {
    const ime = document.getElementById('ime');
    ime.dispatchEvent(new CompositionEvent('compositionstart', { data: '' }));
    let shown = '';
    for (const part of parts) {
      ime.value = base + part;
      ime.dispatchEvent(new CompositionEvent('compositionupdate', { data: part }));
      ime.dispatchEvent(new InputEvent('input', { data: part, isComposing: true, inputType: 'insertCompositionText' }));
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      shown = window.lumicel.locate(field).text;
    }
    return shown;
  }, [target, committed, jamo]);
  await shot('11a-composing');  // the composed syllable underlined
  await page.evaluate(([base, s]) => {
    const ime = document.getElementById('ime');
    ime.value = base + s;
    ime.dispatchEvent(new CompositionEvent('compositionend', { data: s }));
  }, [committed, syllable]);
  await frames(2);
  return during;
}

// ------------------------------------------------------------------ the run

async function main() {
  const executablePath = findChromium();
  if (!executablePath) {
    console.log('FAIL  no chromium on PATH (./scripts/install-deps.sh --test installs it, or set LUMICEL_CHROMIUM)');
    console.log('0 passed, 1 failed');
    process.exit(1);
  }
  try {
    accessSync(path.join(site, 'index.html'));
  } catch (e) {
    console.log(`FAIL  no page in ${site} (./scripts/web.sh build)`);
    console.log('0 passed, 1 failed');
    process.exit(1);
  }
  rmSync(shots, { recursive: true, force: true });
  mkdirSync(shots, { recursive: true });
  const { server, url } = await startServer({ root: site, port: 0 });
  const launchArgs = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
           // Sound only after the player's gesture, as on a phone (Chromium's "user-gesture-required" lets
           // Web Audio start without one).
           '--disable-quic', '--autoplay-policy=document-user-activation-required',
           // Names other than this machine's never resolve: the test sends nothing off the machine.
           '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'];
  const browser = await chromium.launch({
    executablePath,
    ignoreDefaultArgs: ['--mute-audio'],  // sound as a player has it
    args: launchArgs,
  });
  const figures = { files: pageFiles() };
  const problems = [];
  try {
    const context = await browser.newContext({
      viewport: PHONE, deviceScaleFactor: 2, isMobile: true, hasTouch: true, locale: 'ko-KR',
    });
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: url.replace(/\/$/, '') });
    const tabs = [];
    context.on('page', (p) => tabs.push(p));
    page = await context.newPage();
    page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
    page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });

    const load = async () => {
      await page.waitForFunction(() => window.lumicel && window.lumicel.started, null, { timeout: 30000 });
      return page.evaluate(() => {
        const mark = (n) => { const e = performance.getEntriesByName(n)[0]; return e ? Math.round(e.startTime) : null; };
        return { module: mark('lumi-module'), fonts: mark('lumi-fonts'), firstFrame: mark('lumi-first-frame') };
      });
    };

    await step('sound starts on the first touch', () => firstTouchSound(browser, url));

    await step('the page loads and draws its first frame', async () => {
      await page.goto(url);
      figures.firstLoad = await load();
      expect(figures.firstLoad.firstFrame > 0, 'no first frame');
      expect((await game.scene()) === '메인화면', 'not the main menu');
      expect(await page.evaluate(() => document.fonts.check('32px LumiBold') && document.fonts.check('32px LumiRegular')),
             'the packaged fonts are not in use');
      await closeMenuNotice('01-new-app-notice');
      // The canvas shows the screen: the start button is drawn in rose.
      const start = await game.locate('Canvas/StartButton');
      const button = await page.evaluate(([x, y, w]) => {
        const c = document.getElementById('game');
        const r = c.getBoundingClientRect(), k = c.width / r.width;
        const at = (px, py) => Array.from(c.getContext('2d').getImageData(Math.round((px - r.left) * k),
                                                                           Math.round((py - r.top) * k), 1, 1).data);
        return at(x - w * 0.4, y);
      }, [start.x, start.y, start.w]);
      expect(button[0] > 180 && button[1] < 110 && button[2] > 80 && button[0] - button[1] > 90, `the start button is drawn as rgb(${button})`);
      await shot('01-main-menu');
    });

    await step('the candidate list scrolls with a drag and the wheel, a drag pressing nothing', async () => {
      await tap('Canvas/IdealButton');
      try {
        const label = 'Canvas/IdealPopUp/Card/Men/Page';
        const first = async () => parseInt(await textOf(label), 10);
        expect((await first()) === 1, `the list opens at line ${await first()}`);
        // A drag up from the ▼ button moves the lines with the pointer; the button does not turn the page.
        const down = await game.locate('Canvas/IdealPopUp/Card/Men/DownButton');
        await page.mouse.move(down.x, down.y);
        await page.mouse.down();
        for (let d = 8; d <= 96; d += 8) await page.mouse.move(down.x, down.y - d);
        await page.mouse.up();
        await frames(3);
        const dragged = await first();
        expect(dragged > 1 && dragged < 15, `after the drag the list shows from line ${dragged}`);
        // A notch of a desktop's wheel (a phone has none: the event is sent as a desktop browser would).
        const view = await game.locate('Canvas/IdealPopUp/Card/Men/View');
        await page.evaluate(([x, y]) => {
          document.getElementById('game').dispatchEvent(new WheelEvent('wheel', {
            deltaY: 100, deltaMode: 0, clientX: x, clientY: y, bubbles: true, cancelable: true }));
        }, [view.x, view.y]);
        await frames(3);
        expect((await first()) === dragged + 3, `a notch of the wheel moved from line ${dragged} to ${await first()}`);
        await shot('01b-candidates-scrolled');
      } finally {
        await tap('Canvas/IdealPopUp/Card/CloseButton');
      }
    });

    await step('a test played to its result', () => playTest(true));

    await step('the page is installable', async () => {
      // A browser profile of its own: the test's contexts are private ones, which never install.
      const profile = mkdtempSync(path.join(tmpdir(), 'lumicel-profile-'));
      const own = await chromium.launchPersistentContext(profile, { executablePath, args: launchArgs, viewport: PHONE });
      try {
        const p = own.pages()[0] || await own.newPage();
        await p.goto(url);
        await p.waitForFunction(() => window.lumicel && window.lumicel.started, null, { timeout: 30000 });
        await p.evaluate(() => navigator.serviceWorker.ready);
        const cdp = await own.newCDPSession(p);
        const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
        expect(installabilityErrors.length === 0, JSON.stringify(installabilityErrors));
      } finally {
        await own.close();
        rmSync(profile, { recursive: true, force: true });
      }
      const manifest = await (await page.request.get(`${url}manifest.webmanifest`)).json();
      expect(manifest.name === '루미셀' && manifest.display === 'standalone' && manifest.orientation === 'portrait',
             `the manifest says ${JSON.stringify(manifest)}`);
      expect(manifest.icons.some((i) => i.purpose === 'maskable'), 'no maskable icon');
    });

    await step('sharing the result copies the whole message and downloads the card', async () => {
      expect(!(await page.evaluate(() => !!navigator.share)), 'this browser has a share sheet: the copy is not tested');
      const person = await textOf('Canvas/Name');
      const downloaded = page.waitForEvent('download', { timeout: 15000 });
      await tap('@ResultPrint.ShowShareButton');
      await frames(5);
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      const whole = /^나의 이상형은 (.+)! 당신의 이상형은\? (.+)$/.exec(copied);
      expect(whole && whole[2] === settings.OwnStorePageUrl && whole[1].trim().length > 0,
             `the clipboard holds ${JSON.stringify(copied)}`);
      await expectCard(await downloaded, `lumicel-${person}.png`);
      await shot('07b-shared');
      await frames(200);  // the notice goes
    });

    await step('where the browser shares files, the card goes to the share sheet with the message', async () => {
      await page.evaluate(() => {
        window.sharedCard = null;
        navigator.canShare = (data) => !!data;
        navigator.share = async (data) => {
          const f = data.files && data.files[0];
          const head = f ? new DataView(await f.arrayBuffer()) : null;
          window.sharedCard = { text: data.text, files: (data.files || []).length, name: f && f.name, type: f && f.type,
                                png: head ? head.getUint32(0) === 0x89504E47 : false,
                                w: head ? head.getUint32(16) : 0, h: head ? head.getUint32(20) : 0 };
        };
      });
      try {
        const person = await textOf('Canvas/Name');
        await tap('@ResultPrint.ShowShareButton');
        const shared = await waitFor('the share sheet', () => page.evaluate(() => window.sharedCard));
        expect(shared.files === 1 && shared.name === `lumicel-${person}.png` && shared.type === 'image/png' && shared.png,
               `the share sheet got ${JSON.stringify(shared)}`);
        expect(shared.w === 1080 && shared.h === 1350, `the card is ${shared.w} x ${shared.h}`);
        expect(shared.text === `나의 이상형은 ${person}! 당신의 이상형은? ${settings.OwnStorePageUrl}`,
               `the message is ${JSON.stringify(shared.text)}`);
      } finally {
        await page.evaluate(() => { delete navigator.share; delete navigator.canShare; });
      }
      await frames(200);
    });

    const name = '지민';
    let savedOk = false;
    savedOk = await step('the result saved in slot 1 with a name typed in Korean', async () => {
      expect((await game.scene()) === '결과보기', 'not on the result screen');
      await tap('@ResultPrint.SaveButton');
      await tap('Canvas/SavePopupTop/SavePopup/Slot1');
      await frames(5);
      await typeInto('Canvas/SavePopupTop/SaveStart/Input', name);
      expect((await textOf('Canvas/SavePopupTop/SaveStart/Input')) === name, 'the field does not hold the name');
      await shot('08-save-name');
      await tap('@ResultPrint.SaveNowButton');
      await frames(10);
      const prefs = await game.prefs();
      expect(prefs['슬롯1이름'] && prefs['슬롯1이름'].value === name, `slot 1's name is ${JSON.stringify(prefs['슬롯1이름'])}`);
      expect(prefs['저장슬롯1'] && prefs['저장슬롯1'].value.length > 0, 'slot 1 has no answers');
      const stored = await page.evaluate(() => localStorage.getItem('lumicel/슬롯1이름'));
      expect(stored === `s:${name}`, `the browser's storage holds ${JSON.stringify(stored)}`);
      await shot('09-saved');
    });

    await step('after a reload the saved slot is there', async () => {
      expect(savedOk, 'nothing was saved');
      await page.reload();
      figures.reload = await load();
      expect((await game.scene()) === '메인화면', 'not the main menu');
      await closeMenuNotice();
      await tap('@ButtonManager.LoadPopUpButton');
      await frames(20);
      const label = await textOf('Canvas/LoadPopUp/Card/Slot1');
      const inside = (await game.dump()).objects.filter((o) => o.path.startsWith('Canvas/LoadPopUp/Card/Slot1'))
        .map((o) => o.text).join(' ');
      expect(`${label} ${inside}`.includes(name), `slot 1 shows "${label} ${inside}"`);
      await shot('10-slots-after-reload');
    });

    await step("a saved slot's viewer shares its card", async () => {
      expect(savedOk, 'nothing was saved');
      await tap('Canvas/LoadPopUp/Card/Slot1');
      await frames(10);
      const person = await textOf('Canvas/SlotPopUp/Card/ImageName');
      const downloaded = page.waitForEvent('download', { timeout: 15000 });
      await tap('@LoadPoupScipt.ShowShareButton');
      await expectCard(await downloaded, `lumicel-${person}.png`);
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      expect(copied === `나의 이상형은 ${person}! 당신의 이상형은? ${settings.OwnStorePageUrl}`,
             `the clipboard holds ${JSON.stringify(copied)}`);
      await shot('10b-slot-shared');
      await tap('Canvas/SlotPopUp/Card/CloseButton');
      await frames(200);
    });

    const hasDate = await page.evaluate(() => window.lumicel.hasContent('/content/scenes/데이트하기.json'));
    if (!hasDate) skip('a date played to its grade', 'the page has no date screen');
    else {
      await step('a date from the saved slot, reloaded halfway and resumed, played to its grade', async () => {
        await tap('Canvas/LoadPopUp/Card/Slot1');
        await frames(10);
        await shot('11-slot-detail');
        await tap('@LoadPoupScipt.DateButton');
        await frames(10);
        const field = 'Canvas/SlotPopUp/DateStartName/Card/Input';
        const during = await composeInto(field, '민', '수', ['ㅅ', '수']);
        expect(during === '민', `while composing the field holds "${during}"`);
        expect((await textOf(field)) === '민수', `the field holds "${await textOf(field)}"`);
        await shot('11b-date-name');
        await tap('@LoadPoupScipt.DateButtonStart');
        await waitScene('데이트하기', 20000);
        // The date opens with a full-screen ad: the back key closes it.
        const ad = await waitFor('the date\'s ad', () => game.adShowing(), 3000).catch(() => false);
        if (ad) {
          await shot('11c-date-ad');
          expect(await closeAdIfShown('key'), 'the back key did not close the ad');
        }
        figures.dateAd = ad ? 'closed with the back key' : 'none shown';
        // Halfway through, the page is reloaded (as a phone discards a tab) and the date resumed.
        const resume = async () => {
          const narration = 'Canvas/GameView/Narration/Text';
          const before = await textOf(narration);
          await page.reload();
          await load();
          await frames(30);
          const popup = 'Canvas/DateResume/ResumePopUp';
          await waitFor('the resume popup', async () => (await game.locate(popup)).active, 10000);
          await shot('12b-date-resume');
          await tap('@DateResume.Resume');
          await waitScene('데이트하기', 20000);
          await frames(30);
          const after = await textOf(narration);
          expect(after === before, `resumed at "${after}", left at "${before}"`);
          figures.dateResumed = before;
        };
        figures.date = await playDate({ reloadAt: 20, resume });
        expect(figures.dateResumed !== undefined, 'the date was never reloaded');
      });
      await step("the app's page opens in a new tab without an opener", async () => {
        expect(figures.date, 'the date did not end');
        // The store's page is answered here, so nothing leaves the machine.
        const store = new URL(settings.OwnStorePageUrl);
        await page.context().route(`${store.origin}/**`, (r) => r.fulfill({ contentType: 'text/html', body: '<p>store</p>' }));
        const before = tabs.length;
        await tap('@DateManager.AppPage');
        const tab = await waitFor('a new tab', async () => tabs.length > before && tabs[tabs.length - 1]);
        await tab.waitForLoadState();
        expect(tab.url() === settings.OwnStorePageUrl, `the tab shows ${tab.url()}`);
        expect(await tab.evaluate(() => window.opener === null), 'the tab can reach the game');
        await tab.close();
      });
    }

    await step('the screen is mirrored for screen readers, popups as dialogs', async () => {
      const tab = page;
      page = await context.newPage();
      page.on('pageerror', (e) => problems.push(`page error (mirror): ${e.message}`));
      try {
        await page.goto(url);
        await load();
        await frames(20);
        const notice = await game.locate('@TextMove.MenuPopOff2');
        if (notice.active) {
          const tree = await mirrorTree();
          expect(/dialog "/.test(tree), `the notice is no dialog:\n${tree}`);
          expect(await page.evaluate(() => document.getElementById('dialog').contains(document.activeElement)),
                 'the notice does not take the focus');
          await page.keyboard.press('Escape');
          await waitFor('the notice to close', async () => !(await game.locate('@TextMove.MenuPopOff2')).active);
        }
        await frames(15);
        const tree = await mirrorTree();
        const start = await game.locate('@ButtonManager.StartButton');
        expect(!/dialog "/.test(tree) && tree.includes(`button "${start.text || '시작하기'}"`) || /button "[^"]*시작/.test(tree),
               `the main menu reads:\n${tree}`);
        // Every button of the screen, with a caption, in reading order: top to bottom.
        const buttons = await page.evaluate(() => [...document.querySelectorAll('#screen button')]
          .map((b) => ({ caption: b.textContent, y: JSON.parse(b.dataset.box)[1] })));
        expect(buttons.length >= 3 && buttons.every((b) => b.caption.trim().length > 0), JSON.stringify(buttons));
        expect(buttons.every((b, i) => i === 0 || b.y >= buttons[i - 1].y - 24), `not in reading order: ${JSON.stringify(buttons)}`);
        writeFileSync(path.join(shots, 'mirror-main-menu.txt'), tree);
        // Opened by a touch, the settings popup takes the focus without the keyboard's ring.
        const ringShown = () => page.evaluate(() => !document.getElementById('ring').hidden);
        await tap('Canvas/SettingButton');
        await waitFor('the settings dialog', async () => /dialog "/.test(await mirrorTree()));
        expect(await page.evaluate(() => document.getElementById('dialog').contains(document.activeElement)),
               'the settings popup opened by touch does not take the focus');
        expect(!(await ringShown()), 'a popup opened by touch shows the focus ring');
        await page.evaluate(() => history.back());
        await waitFor('the popup to close', async () => !(await game.locate('Canvas/SettingPopUp')).active);
        await frames(10);
        // Opened by the keyboard, it takes the focus with the ring and gives it back to the button
        // that opened it.
        await keyPress('Canvas/SettingButton');
        await waitFor('the settings dialog', async () => /dialog "/.test(await mirrorTree()));
        expect(await page.evaluate(() => document.getElementById('dialog').contains(document.activeElement)),
               'the settings popup does not take the focus');
        expect(await ringShown(), 'the keyboard\'s focus in the popup shows no ring');
        writeFileSync(path.join(shots, 'mirror-settings.txt'), await mirrorTree());
        // The phone's back gesture closes the popup first, then opens the exit dialog.
        await page.evaluate(() => history.back());
        await waitFor('the popup to close', async () => !(await game.locate('Canvas/SettingPopUp')).active);
        await waitFor('the focus back', async () => (await focusedPath()) === 'Canvas/SettingButton', 3000);
        expect(!(await game.locate('Canvas/AppOut/EndPopup')).active, 'the exit dialog opened with the popup\'s close');
        await frames(10);
        await page.evaluate(() => history.back());
        await waitFor('the exit dialog', async () => (await game.locate('Canvas/AppOut/EndPopup')).active);
        await shot('16-back-exit-dialog');
        await page.evaluate(() => history.back());
        await waitFor('the exit dialog to close', async () => !(await game.locate('Canvas/AppOut/EndPopup')).active);
        await frames(10);
        figures.keyboard = await keyboardPlay();
        await shot('17-keyboard-date-grade');
      } finally {
        await page.close();
        page = tab;
      }
    });
    await step('the second visit starts offline and plays a test and a date', async () => {
      const files = JSON.parse(/const FILES = (.*);/.exec(readFileSync(path.join(site, 'sw.js'), 'utf8'))[1]).length;
      await waitFor('the offline copy', () => page.evaluate(async (n) => {
        const reg = await navigator.serviceWorker.getRegistration();
        if (!reg || !reg.active) return false;
        for (const key of await caches.keys()) if ((await (await caches.open(key)).keys()).length >= n) return true;
        return false;
      }, files), 60000);
      server.closeAllConnections();
      await new Promise((r) => server.close(r));
      const before = page;
      page = await context.newPage();
      page.on('pageerror', (e) => problems.push(`page error (offline): ${e.message}`));
      await before.close();
      await page.goto(url);
      figures.offline = await load();
      await closeMenuNotice();
      await playTest(false);
      await tap('@ResultPrint.DateButton');
      await tap('@ResultPrint.DateButtonStart');
      await waitScene('데이트하기', 20000);
      figures.offlineDate = await playDate();
      await shot('15-offline-date-grade');
    });

    figures.drawing = await page.evaluate(() => {
      const s = window.lumicel.stats;
      return { ticks: s.ticks, drawn: s.drawn, averageMs: +(s.drawMs / Math.max(s.drawn, 1)).toFixed(2),
               maxMs: +s.maxDrawMs.toFixed(1) };
    });
  } finally {
    await browser.close();
    if (server.listening) server.close();
  }

  await step('no page errors on the way', async () => {
    expect(problems.length === 0, problems.join('; '));
  });

  const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;
  const total = { bytes: 0, gzip: 0 };
  console.log('\npage files:                  size  with gzip');
  for (const [n, f] of Object.entries(figures.files)) {
    total.bytes += f.bytes;
    total.gzip += f.gzip;
    const label = f.files > 1 ? `${n} (${f.files} files)` : n;
    console.log(`  ${label.padEnd(22)} ${kib(f.bytes).padStart(10)} ${kib(f.gzip).padStart(10)}`);
  }
  console.log(`  ${'total'.padEnd(22)} ${kib(total.bytes).padStart(10)} ${kib(total.gzip).padStart(10)}`);
  if (figures.drawing) {
    const d = figures.drawing;
    console.log(`frames drawn: ${d.drawn} of ${d.ticks}, ${d.averageMs} ms on average to draw one, ${d.maxMs} ms at most`);
  }
  if (figures.firstLoad) {
    const f = figures.firstLoad;
    console.log(`first frame after page load: ${f.firstFrame} ms (module ready ${f.module} ms, fonts ${f.fonts} ms)`);
  }
  if (figures.reload) console.log(`first frame after a reload: ${figures.reload.firstFrame} ms`);
  if (figures.offline) console.log(`first frame of the offline visit: ${figures.offline.firstFrame} ms`);
  if (figures.date) {
    console.log(`date: ${figures.date.taps} taps, grade "${figures.date.grade}", ${figures.date.seconds} s; ` +
                `its full-screen ad: ${figures.dateAd}`);
  }
  writeFileSync(path.join(shots, 'figures.json'), JSON.stringify(figures, null, 2));
  console.log(`screenshots: ${shots}`);
  console.log(`\n${passed} passed, ${failed} failed${skipped ? `, ${skipped} skipped` : ''}`);
  process.exit(failed ? 1 : 0);
}


// ------------------------------------------------------------------ the screen read aloud

// The mirror's accessibility tree as Playwright reads it (roles and names).
const mirrorTree = () => page.locator('#mirror').ariaSnapshot();
const focusedPath = () => page.evaluate(() => document.activeElement && document.activeElement.dataset.path);

// Keyboard only: Tab until the mirror's button for the target has the focus, then Enter.
async function keyPress(target, { timeout = 15000 } = {}) {
  const l = await waitFor(`${target} to be pressable`, async () => {
    const o = target === 'ad-close' ? await game.locate(target) : await game.locate(target);
    if (o.error) throw new Error(o.error);
    return o.active && o.pressable ? o : null;
  }, timeout);
  await waitFor(`${target} in the mirror`, () => page.evaluate((p) =>
    [...document.querySelectorAll('#mirror button')].some((b) => b.dataset.path === p), l.path));
  for (let i = 0; i < 80 && (await focusedPath()) !== l.path; ++i) await page.keyboard.press('Tab');
  expect((await focusedPath()) === l.path, `Tab never reached ${target}`);
  await page.keyboard.press('Enter');
  await frames(3);
}

// A test and a date played with the keyboard alone, through the mirror's buttons.
async function keyboardPlay() {
  await keyPress('@ButtonManager.StartButton');
  await waitScene('테스트설명');
  await keyPress('@ButtonManager.QuestionButton1');
  await waitScene('테스트실행');
  for (let k = 0; k < 9; ++k) {
    const count = await textOf('@PlayTest.QuestCount');
    await keyPress(k % 2 ? '@PlayTest.Chice2Button' : '@PlayTest.Chice1Button');
    if (k < 8) await waitFor(`pair ${k + 2}`, async () => (await textOf('@PlayTest.QuestCount')) !== count);
  }
  await keyPress('@PlayTest.ResultButton');
  await waitScene('결과보기');
  await waitFor('the full-screen ad', () => game.adShowing());
  await waitFor('the full-screen ad as a dialog', async () => /dialog "/.test(await mirrorTree()), 3000)
    .catch(async (e) => { throw new Error(`${e.message}: ${await mirrorTree()} ${await page.evaluate(() => window.lumicel.mirror())}`); });
  await keyPress('ad-close');
  await waitFor('the ad to close', async () => !(await game.adShowing()));
  await keyPress('@ResultPrint.DateButton');
  await keyPress('@ResultPrint.DateButtonStart');
  await waitScene('데이트하기', 20000);
  let presses = 0, heard = '';
  const limit = Date.now() + 240000;
  while (Date.now() < limit) {
    if (await game.adShowing()) {
      await keyPress('ad-close');
      continue;
    }
    const d = await game.dump();
    const by = new Map(d.objects.map((o) => [o.path, o]));
    const end = by.get('Canvas/GameView/EndButton');
    if (end && end.active) {
      const grade = (await game.locate('Canvas/GameView/ResultText')).text;
      expect(grade && grade.length > 0, 'no grade shown');
      await waitFor('the grade in the mirror', async () => (await mirrorTree()).includes(grade.split('\n')[0].trim()));
      expect(heard.length > 0, 'the live region never spoke');
      return { presses, grade };
    }
    const live = await page.evaluate(() => document.getElementById('live').textContent);
    if (live) heard = live;
    const choice = d.objects.find((o) => o.active && o.binding === 'DateManager.ButtonNameCheak');
    const target = [choice && choice.path, 'Canvas/GameView/Result', 'Canvas/NextButton']
      .filter(Boolean).find((p) => by.get(p) && by.get(p).active);
    if (target && (await game.locate(target)).pressable) {
      await keyPress(target, { timeout: 3000 }).catch(() => {});
      presses++;
      continue;
    }
    await page.waitForTimeout(100);
  }
  throw new Error(`the date did not end within 4 minutes (${presses} presses)`);
}

// A test played from the main menu to its result, past the full-screen ad.
async function playTest(withShots) {
  const snap = (n) => (withShots ? shot(n) : null);
  await tap('@ButtonManager.StartButton');
  await waitScene('테스트설명');
  await snap('02-explanation');
  await tap('@ButtonManager.QuestionButton1');
  await waitScene('테스트실행');
  await snap('03-test-first-pair');
  for (let k = 0; k < 9; ++k) {
    const count = await textOf('@PlayTest.QuestCount');
    expect(count === (k === 8 ? '마지막 문제' : `${k + 1}번 문제`), `pair ${k + 1} shows "${count}"`);
    await tap(k % 2 ? '@PlayTest.Chice2Button' : '@PlayTest.Chice1Button');
    if (k < 8) await waitFor(`pair ${k + 2}`, async () => (await textOf('@PlayTest.QuestCount')) !== count);
    if (k === 4) await snap('04-test-halfway');
  }
  await waitFor('the result panel', async () => (await game.locate('@PlayTest.ResultButton')).active);
  await snap('05-test-finished');
  await tap('@PlayTest.ResultButton');
  await waitScene('결과보기');
  expect(await game.adShowing(), 'no full-screen ad before the result');
  await snap('06-full-screen-ad');
  await closeAdIfShown('mouse');
  const answers = (await game.prefs())['선택문제'];
  expect(answers && answers.type === 'string' && answers.value.length > 0, 'the answers were not stored');
  await frames(30);
  await snap('07-result');
  // The button row keeps a margin from the screen's edges.
  const width = page.viewportSize().width;
  for (const b of ['@ResultPrint.ShowShareButton', '@ResultPrint.SaveButton', '@ResultPrint.DateButton']) {
    const l = await game.locate(b);
    expect(l.x - l.w / 2 >= 8 && l.x + l.w / 2 <= width - 8, `${b} spans ${l.x - l.w / 2}..${l.x + l.w / 2} of ${width}`);
  }
  expect((await page.evaluate(() => window.lumicel.stats.sounds)) > 0, 'no sound was played');
}

// A fresh visit touched only through the DevTools protocol's touch events, as a finger does: no
// script runs with a user gesture (Playwright's evaluate would grant one), so sound is allowed only
// when the browser itself counts the touch. The first tap's own click must be heard.
async function firstTouchSound(browser, url) {
  const context = await browser.newContext({ viewport: PHONE, deviceScaleFactor: 2, isMobile: true, hasTouch: true, locale: 'ko-KR' });
  try {
    const p = await context.newPage();
    const cdp = await context.newCDPSession(p);
    const read = async (expression) => {
      const r = await cdp.send('Runtime.evaluate', { expression, returnByValue: true, userGesture: false });
      return r.result.value;
    };
    const until = async (what, expression, timeout = 20000) => {
      const end = Date.now() + timeout;
      for (;;) {
        const v = await read(expression);
        if (v) return v;
        if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
        await new Promise((r) => setTimeout(r, 50));
      }
    };
    await p.goto(url);
    await until('the first frame', 'window.lumicel && window.lumicel.started');
    await new Promise((r) => setTimeout(r, 600));
    const before = await read('window.lumicel.sound()');
    expect(before.state !== 'running', `sound runs before any touch (${before.state})`);
    // The notice's close button where it shows, else the start button: both click.
    const target = await until('a button', `(() => { for (const t of ['@TextMove.MenuPopOff2', '@ButtonManager.StartButton']) {
        const l = window.lumicel.locate(t); if (!l.error && l.active && l.pressable) return l; } return null; })()`);
    const point = [{ x: target.x, y: target.y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
    await new Promise((r) => setTimeout(r, 80));
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const after = await until('sound after the first touch', `(() => { const s = window.lumicel.sound();
        return s.state === 'running' && s.played > ${before.played} ? s : null; })()`, 5000)
      .catch(async () => { throw new Error(`after the first touch: ${JSON.stringify(await read('window.lumicel.sound()'))}`); });
    expect(after.waiting === 0, 'an effect is still waiting');
  } finally {
    await context.close();
  }
}

// Plays the date: presses whatever moves it on (the next-step button, the first offered choice,
// the result button), closes ads, and stops when the grade and the end buttons show.
// Plays the running date to its grade. With `reloadAt`, the page is reloaded at that press (a beat
// waiting for the next-step button) and `resume` brings the date back before it goes on.
async function playDate({ reloadAt = 0, resume = null } = {}) {
  const t0 = Date.now();
  let taps = 0, shotsTaken = 0;
  const seen = new Set();
  const limit = Date.now() + 240000;
  while (Date.now() < limit) {
    if (await closeAdIfShown()) continue;
    const d = await game.dump();
    const by = new Map(d.objects.map((o) => [o.path, o]));
    const end = by.get('Canvas/GameView/EndButton');
    if (end && end.active) {
      await frames(30);
      const grade = (await game.locate('Canvas/GameView/ResultText')).text;
      expect(grade && grade.length > 0, 'no grade shown');
      await shot('14-date-grade');
      return { taps, grade, seconds: Math.round((Date.now() - t0) / 1000) };
    }
    const place = by.get('Canvas/GameView/Place');
    if (place && place.text && !seen.has(place.text) && shotsTaken < 1) {
      seen.add(place.text);
      shotsTaken++;
      await shot('12-date-start');
    }
    const choice = d.objects.find((o) => o.active && o.binding === 'DateManager.ButtonNameCheak');
    if (choice && !seen.has('choice')) {
      seen.add('choice');
      await frames(20);
      await shot('13-date-choice');
      // The choice grid keeps a margin from the screen's edges.
      const width = page.viewportSize().width;
      const shown = d.objects.filter((o) => o.active && o.binding === 'DateManager.ButtonNameCheak');
      for (const o of shown) {
        const l = await game.locate(o.path);
        expect(l.x - l.w / 2 >= 8 && l.x + l.w / 2 <= width - 8, `${o.path} spans ${l.x - l.w / 2}..${l.x + l.w / 2} of ${width}`);
      }
    }
    const target = [choice && choice.path, 'Canvas/GameView/Result', 'Canvas/NextButton']
      .filter(Boolean).find((p) => by.get(p) && by.get(p).active);
    if (target) {
      const l = await game.locate(target);
      if (l.active && l.pressable && resume && taps >= reloadAt && target === 'Canvas/NextButton') {
        await resume();
        resume = null;
        continue;
      }
      if (l.active && l.pressable) {
        await page.touchscreen.tap(l.x, l.y);
        taps++;
        await frames(3);
        continue;
      }
    }
    await page.waitForTimeout(100);
  }
  throw new Error(`the date did not end within 4 minutes (${taps} taps)`);
}

main().catch((e) => {
  console.log(`FAIL  ${e.stack || e.message}`);
  console.log(`${passed} passed, ${failed + 1} failed`);
  process.exit(1);
});
