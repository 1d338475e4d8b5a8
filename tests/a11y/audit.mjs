// Opens every page under the site folders given on the command line in headless Chromium (Debian's, or the
// one SETLISTRY_CHROMIUM names) and checks what a visitor with a phone, a screen reader or no network gets:
//   - axe-core finds no violation of any impact, at 390 and at 1280 CSS pixels wide;
//   - at 390 pixels nothing is wider than the screen (the song table scrolls inside its own box), and no
//     table cell's text is smaller than 12 CSS pixels;
//   - the page asks for nothing outside its own folder (no style sheet, font or script from elsewhere);
//   - every page but the index links back to the index at its site's root.
// Prints one line per finding and a summary; exits 1 when anything was found.

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const require = createRequire(import.meta.url);
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

function htmlFiles(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.resolve(dir, entry.name);
    if (entry.isDirectory()) return htmlFiles(full);
    return entry.name.endsWith('.html') ? [full] : [];
  });
}

const sites = process.argv.slice(2);
if (sites.length === 0) {
  console.error('usage: node audit.mjs SITE_FOLDER...');
  process.exit(2);
}

const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'setlistry-audit-'));
const browser = await puppeteer.launch({
  executablePath: process.env.SETLISTRY_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

const findings = [];
let pagesSeen = 0;
let axeRuns = 0;
try {
  const page = await browser.newPage();
  let requests = [];
  page.on('request', (request) => requests.push(request.url()));

  for (const site of sites) {
    const index = path.resolve(site, 'index.html');
    for (const file of htmlFiles(site)) {
      ++pagesSeen;
      const name = path.relative(process.cwd(), file);
      const url = pathToFileURL(file).href;
      for (const width of [390, 1280]) {
        requests = [];
        await page.setViewport({ width, height: 900 });
        await page.goto(url, { waitUntil: 'load' });

        for (const asked of requests) {
          const inFolder = asked.startsWith('file:')
            && path.dirname(fileURLToPath(asked)) === path.dirname(file);
          if (!inFolder && !asked.startsWith('data:')) findings.push(`${name}: asks for ${asked}`);
        }

        await page.addScriptTag({ content: axeSource });
        const violations = await page.evaluate(async () => {
          const result = await window.axe.run(document, { resultTypes: ['violations'] });
          return result.violations.map((v) => `${v.impact} ${v.id}: ${v.nodes.map((n) => n.target.join(' ')).slice(0, 3).join(', ')}`);
        });
        ++axeRuns;
        for (const v of violations) findings.push(`${name} at ${width}px: axe ${v}`);

        if (width === 390) {
          const layout = await page.evaluate(() => ({
            scrollWidth: document.documentElement.scrollWidth,
            innerWidth: window.innerWidth,
            smallCells: Array.from(document.querySelectorAll('td, th'))
              .filter((cell) => cell.textContent.trim() !== '')
              .map((cell) => parseFloat(getComputedStyle(cell).fontSize))
              .filter((size) => size < 12),
          }));
          if (layout.scrollWidth > layout.innerWidth)
            findings.push(`${name}: ${layout.scrollWidth}px wide on a ${layout.innerWidth}px screen`);
          if (layout.smallCells.length > 0)
            findings.push(`${name}: ${layout.smallCells.length} cells below 12px (${layout.smallCells[0]}px)`);
        } else if (file !== index) {
          const back = await page.evaluate(() => {
            const link = document.querySelector('.site a');
            return link ? link.href : null;
          });
          if (back !== pathToFileURL(index).href) findings.push(`${name}: no link back to ${index} (${back})`);
        }
      }
    }
  }
} finally {
  await browser.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}

for (const finding of findings) console.log(finding);
console.log(`audited ${pagesSeen} pages in ${sites.length} sites: ${axeRuns} axe runs, ${findings.length} findings`);
process.exit(findings.length === 0 && pagesSeen > 0 ? 0 : 1);
