// A tour of every screen and popup of the game, with a screenshot of each at the phone size the
// window opens at (450 x 800), for reviewing text sizes, contrast and line lengths:
//
//   node scripts/screen-tour.mjs [BUILD_DIR] [OUT_DIR]     (defaults: build, BUILD_DIR/screens)
//
// It drives `lumicel --headless --render` through the line protocol: the main menu and its
// popups, the exit dialog, the test, the result and its popups, a whole date (every kind of
// choice panel, the speech bubble, the history, the grade), a water-park date for a ride clip, a
// saved slot, the video scene and the older room scene. The pictures are named in the order they were taken.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const build = path.resolve(root, process.argv[2] || 'build');
const out = path.resolve(process.argv[3] || path.join(build, 'screens'));
mkdirSync(out, { recursive: true });
let taken = 0;

function game(args = []) {
  const data = mkdtempSync(path.join(tmpdir(), 'lumicel-tour-'));
  const child = spawn(path.join(build, 'lumicel'), ['--headless', '--render', '--data-dir', data, '--seed', '7', ...args],
                      { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout });
  const waiting = [];
  lines.on('line', (l) => waiting.shift()?.(l));
  const g = {
    send(cmd) {
      return new Promise((resolve) => {
        waiting.push((l) => resolve(JSON.parse(l)));
        child.stdin.write(cmd + '\n');
      });
    },
    async must(cmd) {
      const a = await g.send(cmd);
      if (a.error) throw new Error(`${cmd}: ${a.error}`);
      return a;
    },
    async shot(name) {
      const file = path.join(out, `${String(++taken).padStart(2, '0')}-${name}.png`);
      await g.must('frames 2');
      await g.must(`shot ${file}`);
      console.log(file);
    },
    async tap(target, frames = 20) {
      await g.must(`tap ${target}`);
      await g.must(`frames ${frames}`);
    },
    async dump() {
      const d = await g.send('dump');
      g.objects = new Map(d.objects.map((o) => [o.path, o]));
      g.scene = d.scene;
      if (d.ad_showing) await g.must('ad close');
      return d;
    },
    active(p) { return g.objects?.get(p)?.active === true; },
    async close() {
      child.stdin.end('quit\n');
      await new Promise((r) => child.on('exit', r));
      rmSync(data, { recursive: true, force: true });
    },
  };
  return g;
}

async function menuAndTestAndDate() {
  const g = game();
  await g.must('frames 60');
  await g.shot('menu-news');
  await g.tap('@TextMove.MenuPopOff2');
  await g.shot('menu');
  for (const [open, close, name] of [
    ['@ButtonManager.TipPopUpButton', '@ButtonManager.TipPopUpCloseButton', 'menu-tip'],
    ['@ButtonManager.AppOpenButton', '@ButtonManager.AppCloseButton', 'menu-apps'],
    ['@ButtonManager.IdealPopUpButton', '@ButtonManager.IdealPopUpCloseButton', 'menu-names'],
    ['@SoundSettings.SettingPopUpButton', '@SoundSettings.SettingPopUpCloseButton', 'menu-settings'],
    ['@ButtonManager.LoadPopUpButton', '@ButtonManager.LoadPopUpCloseButton', 'menu-saved'],
  ]) {
    await g.tap(open, 40);
    await g.shot(name);
    await g.tap(close);
  }
  await g.must('key escape');
  await g.must('frames 20');
  await g.shot('exit-dialog');
  await g.must('key escape');
  await g.tap('@ButtonManager.StartButton', 40);
  await g.shot('explain');
  await g.tap('@ButtonManager.QuestionButton1', 40);
  await g.shot('test');
  await g.tap('@PlayTest.MainPopButton');
  await g.shot('test-home-popup');
  await g.tap('@PlayTest.CloesBuutton');
  for (let i = 0; i < 9; ++i) {
    await g.tap(i % 2 ? '@PlayTest.Chice2Button' : '@PlayTest.Chice1Button', 40);
    if (i === 4) await g.shot('test-half');
  }
  await g.must('frames 40');
  await g.shot('test-result-panel');
  await g.tap('@PlayTest.ResultButton', 30);
  await g.dump();
  await g.must('frames 90');
  await g.shot('result');
  await g.tap('@ResultPrint.ChancePopUpButton', 30);
  await g.shot('result-chance');
  await g.tap('@ResultPrint.ChancePopUpClose');
  await g.tap('@ResultPrint.SaveButton', 30);
  await g.shot('result-save');
  await g.tap('@ResultPrint.SaveButton1', 30);
  await g.shot('result-save-name');
  await g.must('type Canvas/SavePopupTop/SaveStart/Input 첫 결과');
  await g.tap('@ResultPrint.SaveNowButton', 30);
  await g.shot('result-saved');
  await g.must('frames 200');
  await g.tap('@ResultPrint.DateButton', 30);
  await g.shot('result-date');
  await g.must('type Canvas/DateStartName/Card/Input 지수');
  await g.tap('@ResultPrint.DateButtonStart', 30);
  await g.dump();

  await date(g, true);
  // Again, to the water park (the place panel's fifth button) for a ride clip.
  await g.tap('@DateManager.AgainButton', 30);
  await g.dump();
  await date(g, false);
  await g.tap('@ButtonManager.MainMove', 30);
  await g.tap('@TextMove.MenuPopOff2').catch(() => {});
  await g.tap('@ButtonManager.LoadPopUpButton', 30);
  await g.shot('menu-saved-one');
  await g.tap('@ButtonManager.LoadSlot1', 30);
  await g.shot('slot');
  await g.tap('@LoadPoupScipt.PictureButton', 30);
  await g.shot('slot-picture');
  await g.close();
}

// A date: the first button of every panel (or, for the ride clip, the water park first); a
// picture of each kind of panel, of the speech bubble, every few steps, the history, a ride clip
// and the end.
async function date(g, full) {
  const panels = { Chice2: 0, Chice4: 0, Chice6: 0 };
  let bubbles = 0, history = !full, clips = 0, place = full;
  for (let step = 0; step < 400; ++step) {
    await g.must('frames 45');
    await g.dump();
    if (g.active('Canvas/EventView')) {
      await g.shot('date-ride-clip');
      await g.must('frames 120');
      if (++clips === 2 && !full) return;
    }
    if (g.active('Canvas/GameView/EndButton')) {
      if (full) {
        await g.must('frames 60');
        await g.shot('date-end');
      }
      return;
    }
    const open = Object.keys(panels).find((p) => g.active(`Canvas/GameView/Choices/${p}`));
    if (open) {
      if (full && panels[open]++ < 2) await g.shot(`date-${open.toLowerCase()}`);
      const button = !place && open === 'Chice6' ? 'Button5' : 'Button1';
      if (open === 'Chice6') place = true;
      await g.tap(`Canvas/GameView/Choices/${open}/${button}`, 5);
      continue;
    }
    if (full && g.active('Canvas/GameView/TalkBox') && bubbles < 4 && step % 3 === 0) {
      ++bubbles;
      await g.shot('date-bubble');
    } else if (full && step % 12 === 0) {
      await g.shot('date');
    }
    if (!history && step >= 30 && g.active('Canvas/HistoryButton')) {
      history = true;
      await g.tap('Canvas/HistoryButton', 10);
      await g.shot('date-history');
      await g.tap('Canvas/History/Popup/Card/UpButton', 5);
      await g.shot('date-history-older');
      await g.tap('Canvas/History/Popup/Card/CloseButton', 5);
    }
    if (g.active('Canvas/GameView/Result')) {
      if (full) await g.shot('date-result-button');
      await g.tap('Canvas/GameView/Result', 5);
    } else if (g.active('Canvas/NextButton')) {
      await g.tap('Canvas/NextButton', 5);
    }
  }
}

async function scene(name, frames, shot) {
  const g = game(['--scene', name]);
  await g.must(`frames ${frames}`);
  await g.shot(shot);
  await g.close();
}

await menuAndTestAndDate();
await scene('동영상씬', 300, 'video');
await scene('데이트시작', 120, 'room-older');
