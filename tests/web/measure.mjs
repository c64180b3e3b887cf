// Time from page load to the first drawn frame of the built web page, in fresh browser contexts at
// a phone's size: on the loopback address, with the CPU slowed down, and over an emulated 4G link.
//   node tests/web/measure.mjs [RUNS]     (after ./scripts/web.sh build; 3 runs each by default)
import { chromium } from 'playwright-core';
import { accessSync, constants } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../../frontends/web/serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(process.env.LUMICEL_WEB_SITE || path.join(here, '../../build-web/site'));
const runs = Number(process.argv[2] || 3);

function findChromium() {
  if (process.env.LUMICEL_CHROMIUM) return process.env.LUMICEL_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome', 'google-chrome-stable']) {
      try {
        accessSync(path.join(dir, name), constants.X_OK);
        return path.join(dir, name);
      } catch (e) { /* not here */ }
    }
  }
  throw new Error('no chromium on PATH (or set LUMICEL_CHROMIUM)');
}

const conditions = [
  { name: 'loopback', cpu: 1 },
  { name: 'loopback, CPU slowed 4x', cpu: 4 },
  { name: 'emulated 4G (9 Mbit/s, 70 ms), CPU slowed 4x', cpu: 4, net: { latency: 70, down: 9e6 / 8, up: 3e6 / 8 } },
];

const { server, url } = await startServer({ root: site, port: 0 });
const browser = await chromium.launch({
  executablePath: findChromium(),
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
         '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'],
});
try {
  for (const c of conditions) {
    const times = [];
    for (let i = 0; i < runs; ++i) {
      const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      if (c.net) {
        await cdp.send('Network.emulateNetworkConditions',
                       { offline: false, latency: c.net.latency, downloadThroughput: c.net.down, uploadThroughput: c.net.up });
      }
      if (c.cpu > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: c.cpu });
      await page.goto(url);
      await page.waitForFunction(() => window.lumicel && window.lumicel.started, null, { timeout: 120000 });
      times.push(await page.evaluate(() => Math.round(performance.getEntriesByName('lumi-first-frame')[0].startTime)));
      await context.close();
    }
    console.log(`${c.name}: ${times.map((t) => `${t} ms`).join(', ')}`);
  }
} finally {
  await browser.close();
  server.close();
}
