// frame --html in Chromium, driven through playwright-core: what a person
// does on a plant's page (follow a finding, find a variable by its name)
// and what the grids say, read from the DOM, also with JavaScript off.
//
//   node frame_html_page_test.mjs FRAME_BIN FIXTURE_DIR
// Chromium is taken from CHROMIUM or found on PATH.  Exits 77 (skipped)
// without Chromium or playwright-core, 1 when a check fails.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { findChromium, plantCheckFile } from './plant.mjs';

const [frameBin, fixtures] = process.argv.slice(2);
const skip = why => { console.log('skipped: ' + why); process.exit(77); };

let chromium;
try {
  ({ chromium } = createRequire(import.meta.url)('playwright-core'));
} catch {
  skip('no playwright-core (npm ci --prefix tests/browser)');
}
const browserPath = findChromium();
if (!browserPath) skip('no chromium on PATH or in CHROMIUM');

let failures = 0;
function check(ok, what, detail = '') {
  console.log((ok ? 'ok   ' : 'FAIL ') + what + (ok || !detail ? '' : ': ' + detail));
  if (!ok) ++failures;
}

const scratch = mkdtempSync(join(tmpdir(), 'frame-page-'));

function writePage(dir, checkFile) {
  writeFileSync(join(dir, 'QX_check.txt'), checkFile);
  try {
    execFileSync(frameBin, ['--html', 'page.html'], { cwd: dir, stdio: ['ignore', 'ignore', 'pipe'] });
  } catch (e) {
    console.log('frame ended with status ' + e.status + ': ' + e.stderr);
    process.exit(1);
  }
  return 'file://' + join(dir, 'page.html');
}

// Whether el (a selector or a handle) lies in the viewport, and how it is marked.
async function seen(page, handle) {
  return page.evaluate(el => {
    const r = el.getBoundingClientRect();
    const style = getComputedStyle(el);
    return {
      inView: r.width > 0 && r.height > 0 && r.top >= 0 && r.bottom <= innerHeight,
      marked: el.matches(':target, .hit') && style.outlineStyle !== 'none',
      rect: `${Math.round(r.top)}..${Math.round(r.bottom)} of ${innerHeight}`,
    };
  }, handle);
}

const browser = await chromium.launch({ executablePath: browserPath, args: ['--no-sandbox', '--disable-gpu'] });
try {
  const plantDir = mkdtempSync(join(scratch, 'plant-'));
  const plantUrl = writePage(plantDir, plantCheckFile());

  // Following a finding near the end of the page.
  {
    const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
    await page.goto(plantUrl);
    const findings = await page.$$eval('.finding', list => list.map(f => f.textContent));
    check(findings.length === 5, 'the plant lists its 3 conflicts, its fault line and its warning',
          findings.join(' | '));
    const last = page.locator('a.finding').filter({ hasText: 'conflict' }).last();
    const href = await last.getAttribute('href');
    await last.click();
    await page.waitForTimeout(300);
    const bit = await page.$(href);
    const place = await seen(page, bit);
    check(place.inView && place.marked, 'clicking the last conflict brings its bit into view, marked', place.rect);
    const frame = await bit.evaluate(el => el.closest('section').querySelector('h2').textContent);
    check(frame.includes('FR1999'), 'the bit is in the last frame\'s picture', frame);
    const fault = page.locator('a.finding').filter({ hasText: 'unknown-type' });
    await fault.click();
    await page.waitForTimeout(300);
    const item = await seen(page, await page.$(await fault.getAttribute('href')));
    check(item.inView && item.marked, 'clicking the fault line brings its item into view, marked', item.rect);
    const warning = page.locator('a.finding.warning');
    await warning.click();
    await page.waitForTimeout(300);
    const heading = await page.$((await warning.getAttribute('href')) + '>h2');
    const top = await heading.evaluate(h => [h.getBoundingClientRect().top, h.textContent]);
    check(top[0] >= 0 && top[0] < 100 && top[1].includes('FR1999'), 'a warning leads to its frame\'s picture', top);
    // The counts link to the list, the frames with findings come first.
    await page.evaluate(() => scrollTo(0, document.body.scrollHeight));
    await page.click('[data-count=conflicts]');
    await page.waitForTimeout(200);
    const list = await seen(page, await page.$('#findings'));
    check(list.inView, 'the count of conflicts leads to the list of findings', list.rect);
    const tops = await page.$$eval('.entry:not(.head)', list => list.slice(0, 1).concat(list.filter(e =>
      e.classList.contains('bad'))).map(e => [e.classList.contains('bad'), e.getBoundingClientRect().top]));
    const firstBad = tops.slice(1).map(t => t[1]);
    check(firstBad.every(t => t < tops[0][1] || tops[0][0]), 'the frames with findings stand first in the frames');
    await page.close();
  }

  // Finding a variable by part of its name.
  {
    const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
    await page.goto(plantUrl);
    const field = page.locator('.find input');
    await field.click();
    await field.pressSequentially('zone1999.pump4', { delay: 20 });
    const hits = await page.$$eval('.find li a', list => list.map(a => [a.textContent, a.nextSibling.textContent]));
    const expected = ['4', '40', '41', '42', '43', '44', '45', '46', '47', '48', '49'].map(n => `Zone1999.Pump${n}.Speed${n}`);
    check(JSON.stringify(hits.map(h => h[0])) === JSON.stringify(expected), 'typing a part of a name lists its matches',
          hits.map(h => h[0]).join(', '));
    check(hits.every(h => h[1].includes('FR1999')), 'each match names its frame', hits.map(h => h[1]).join(' | '));
    const status = await page.textContent('.find p');
    check(status.startsWith('11 '), 'the number of matches is shown', status);
    await page.locator('.find li a').nth(3).click();
    await page.waitForTimeout(300);
    const chosen = await page.$('.grid>b.hit');
    const place = chosen && await seen(page, chosen);
    const name = chosen && await chosen.evaluate(b => b.firstChild.nodeValue);
    check(place && place.inView && place.marked && name === 'Zone1999.Pump42.Speed42',
          'choosing a match scrolls to its variable, marked', place ? place.rect + ' ' + name : 'none marked');
    await field.fill('');
    await field.pressSequentially('speed49', { delay: 10 });
    const many = await page.textContent('.find p');
    check(many.startsWith('2,000 '), 'a name part that every frame holds counts them all', many);
    await page.close();
  }

  // The grids' words: a bit frame's labels, a band's range, a conflict.
  {
    const dir = mkdtempSync(join(scratch, 'labels-'));
    const url = writePage(dir, readFileSync(join(fixtures, 'frame_html/plant_labels/input/QX_check.txt')));
    const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
    await page.goto(url);
    const bits = await page.$$eval('section', s => [...s[0].querySelectorAll('.grid>b')].map(b => b.textContent));
    check(JSON.stringify(bits) === JSON.stringify(['…UMP1.RUN', '…UMP2.RUN', '…P1.FAULT', '…P2.FAULT']),
          'a bit frame labels its one-bit variables with the ends of their names', bits.join(', '));
    const widths = await page.$$eval('section', s => [...s[0].querySelectorAll('.grid>b')]
      .map(b => b.scrollWidth <= b.clientWidth));
    check(widths.every(Boolean), 'each of those labels is shown whole');
    const band = await page.$eval('section .grid>a', a => a.textContent);
    check(band === '0017\u20130064', 'a band of free rows in a bit frame gives its exact range', band);
    const pieces = await page.$$eval('section:nth-of-type(2) .grid>b, section:nth-of-type(2) .grid>em',
      list => list.map(e => e.tagName + ':' + e.textContent));
    check(pieces[0] === 'B:Z.FLOW.TOTAL WORD 0101' && pieces[1] === 'EM:' && pieces[2] === 'EM:',
          'a variable over three rows is labelled once, its other pieces continue it', pieces.join(', '));
    const conflict = await page.$eval('li.conflict .where', e => e.textContent);
    check(conflict.includes('DB 20-5.0 (bit 40) is held already'), 'a conflict names its bit in the map\'s notation',
          conflict);
    await page.close();
  }

  // Without JavaScript: every picture and every finding, and the links.
  {
    const context = await browser.newContext({ javaScriptEnabled: false, viewport: { width: 1280, height: 900 } });
    const page = await context.newPage();
    await page.goto(plantUrl);
    const sections = await page.$$eval('section .grid', list => list.length);
    check(sections === 2000, 'without scripts the page holds every picture', String(sections));
    const placed = await page.$$eval('.grid>b', list => list.length);
    const counted = await page.textContent('[data-count=placed]');
    check(placed >= 100000 && counted === placed.toLocaleString('en'), 'and every placed variable',
          placed + ' of ' + counted);
    const findings = await page.$$eval('.finding', list => list.length);
    check(findings === 5, 'and every finding', String(findings));
    check(await page.$('.find') === null, 'and no search field, which needs the script');
    const last = page.locator('a.finding').filter({ hasText: 'conflict' }).last();
    const href = await last.getAttribute('href');
    await last.click();
    await page.waitForTimeout(300);
    const place = await seen(page, await page.$(href));
    check(place.inView && place.marked, 'a finding\'s link still leads to its bit, marked', place.rect);
    await context.close();
  }
} finally {
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
}
process.exit(failures === 0 ? 0 : 1);
