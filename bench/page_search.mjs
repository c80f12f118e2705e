// The search of a page in headless Chromium: how long a keystroke takes
// to answer, from the input event to the next frame on screen, on the
// page's variables.
//   node bench/page_search.mjs PAGE ROUNDS
// prints the median and largest answer of ROUNDS rounds of typing name
// parts letter by letter once the page has been idle, and the answer to a
// keystroke at once after the load, before the script has read the names.  playwright-core is taken from tests/browser (npm ci --prefix
// tests/browser), Chromium from CHROMIUM or PATH.
import { createRequire } from 'node:module';
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { findChromium } from '../tests/browser/plant.mjs';

const [pagePath, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText || 5);
const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const { chromium } = createRequire(join(root, 'tests/browser/package.json'))('playwright-core');
const browserPath = findChromium();

const browser = await chromium.launch({ executablePath: browserPath, args: ['--no-sandbox', '--disable-gpu'] });
const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
const started = Date.now();
await page.goto('file://' + resolve(pagePath), { waitUntil: 'load' });
const loaded = Date.now() - started;
// A keystroke at once, before the script has read the names.
const atOnce = await page.evaluate(() => {
  const t = performance.now();
  const input = document.querySelector('.find input');
  input.value = 'x';
  input.dispatchEvent(new Event('input'));
  return performance.now() - t;
});
// A fresh copy of the page, searched once the browser has been idle.
await page.reload({ waitUntil: 'load' });
await page.waitForTimeout(2000);
const queries = ['s', 'sp', 'spe', 'spee', 'speed', 'speed4', 'speed42', 'p', 'pu', 'pum', 'pump', 'pump1',
                 'zone3.pump1'];
const times = await page.evaluate(async ({ queries, rounds }) => {
  const input = document.querySelector('.find input');
  // As a person does: into the field first, then type.
  input.focus();
  const answer = q => new Promise(done => {
    const t = performance.now();
    input.value = q;
    input.dispatchEvent(new Event('input'));
    requestAnimationFrame(() => setTimeout(() => done(performance.now() - t), 0));
  });
  const out = [];
  for (let r = 0; r < rounds; ++r)
    for (const q of queries) out.push([await answer(q), q]);
  return { out, variables: document.querySelectorAll('.grid>b').length };
}, { queries, rounds });
await browser.close();
const sorted = times.out.slice().sort((a, b) => a[0] - b[0]);
const at = share => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * share))][0].toFixed(0);
const slowest = sorted[sorted.length - 1];
console.log(`search of ${times.variables} variables: a keystroke answers on screen in ${at(0.5)} ms (median; ` +
            `9 in 10 within ${at(0.9)} ms, the slowest of ${sorted.length} ${slowest[0].toFixed(0)} ms, "${slowest[1]}"); ` +
            `one at once after the load (${(loaded / 1000).toFixed(2)} s), before the names were read: ` +
            `${atOnce.toFixed(0)} ms`);
