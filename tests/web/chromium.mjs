// The Chromium the browser tests drive: LUMICEL_CHROMIUM, else the first one on PATH, else null.
import { accessSync, constants } from 'node:fs';
import path from 'node:path';

export function findChromium() {
  if (process.env.LUMICEL_CHROMIUM) return process.env.LUMICEL_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome', 'google-chrome-stable']) {
      const file = path.join(dir, name);
      try {
        accessSync(file, constants.X_OK);
        return file;
      } catch (e) { /* not here */ }
    }
  }
  return null;
}

// The same, for a run that cannot go on without one.
export function needChromium() {
  const file = findChromium();
  if (!file) throw new Error('no chromium on PATH (or set LUMICEL_CHROMIUM)');
  return file;
}
