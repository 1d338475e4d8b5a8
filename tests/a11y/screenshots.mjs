// Takes the README's screenshots of modern pages: node screenshots.mjs OUT_DIR PAGE:NAME... Each page is shot
// at 390 and 1280 CSS pixels wide as OUT_DIR/NAME-390.png and NAME-1280.png; a NAME ending in "-dark" is
// shot with the system's dark scheme, and a PAGE ending in "#scrolled" with its song table scrolled right.

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const [out, ...shots] = process.argv.slice(2);
const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'setlistry-shots-'));
const browser = await puppeteer.launch({
  executablePath: process.env.SETLISTRY_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--hide-scrollbars'],
});
try {
  const page = await browser.newPage();
  for (const shot of shots) {
    const at = shot.lastIndexOf(':');
    let file = shot.slice(0, at);
    const name = shot.slice(at + 1);
    const scrolled = file.endsWith('#scrolled');
    if (scrolled) file = file.slice(0, -'#scrolled'.length);
    await page.emulateMediaFeatures([
      { name: 'prefers-color-scheme', value: name.endsWith('-dark') ? 'dark' : 'light' }]);
    for (const width of [390, 1280]) {
      await page.setViewport({ width, height: width === 390 ? 844 : 800 });
      await page.goto(pathToFileURL(path.resolve(file)).href, { waitUntil: 'load' });
      if (scrolled) await page.evaluate(() => { const box = document.querySelector('.scroll'); if (box) box.scrollLeft = 260; });
      await page.screenshot({ path: path.join(out, `${name}-${width}.png`) });
    }
  }
} finally {
  await browser.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
