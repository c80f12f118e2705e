// Takes the README's pictures of the page in headless Chromium:
//   node docs/screenshots.mjs FRAME_BIN
// writes docs/frame_html_example.png (the overlap example),
// docs/frame_html_bundled_example.png (examples/QX_check.txt),
// docs/frame_html_findings.png (the top of a 2,000-frame page with its
// findings) and docs/frame_html_search.png (a search on it, the variable
// chosen marked in its picture).  playwright-core is taken from
// tests/browser (npm ci --prefix tests/browser), Chromium from CHROMIUM or
// PATH.
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { findChromium, plantCheckFile } from '../tests/browser/plant.mjs';

const frameBin = resolve(process.argv[2]);
const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const { chromium } = createRequire(join(root, 'tests/browser/package.json'))('playwright-core');
const browserPath = findChromium();
const scratch = mkdtempSync(join(tmpdir(), 'frame-pictures-'));

// The page of a check file, written as `frame --html check/page.html check`
// names it: "check/QX_check.txt".
function pageOf(name, checkFile, text) {
  const dir = join(scratch, name, 'check');
  mkdirSync(dir, { recursive: true });
  if (checkFile) copyFileSync(checkFile, join(dir, 'QX_check.txt'));
  else writeFileSync(join(dir, 'QX_check.txt'), text);
  try {
    execFileSync(frameBin, ['--html', 'check/page.html', 'check'], { cwd: join(scratch, name), stdio: 'ignore' });
  } catch {
    // A plant with findings ends with status 0 all the same; a fault still writes its page.
  }
  return 'file://' + join(dir, 'page.html');
}

const browser = await chromium.launch({ executablePath: browserPath, args: ['--no-sandbox', '--disable-gpu'] });
const picture = async (url, size, file, act) => {
  const page = await browser.newPage({ viewport: size });
  await page.goto(url);
  if (act) await act(page);
  await page.waitForTimeout(500);
  await page.screenshot({ path: join(root, 'docs', file) });
  await page.close();
};
try {
  await picture(pageOf('overlap', join(root, 'tests/fixtures/frame_html/occupancy_example_conflicts/input/QX_check.txt')),
                { width: 1040, height: 700 }, 'frame_html_example.png');
  await picture(pageOf('bundled', join(root, 'examples/QX_check.txt')), { width: 1280, height: 1400 },
                'frame_html_bundled_example.png');
  const url = pageOf('plant', null, plantCheckFile());
  await picture(url, { width: 1280, height: 720 }, 'frame_html_findings.png');
  await picture(url, { width: 1280, height: 720 }, 'frame_html_search.png', async page => {
    await page.waitForTimeout(1500);
    await page.locator('.find input').pressSequentially('zone1999.pump4', { delay: 30 });
    await page.locator('.find li a').nth(2).click();
    await page.waitForTimeout(600);
  });
} finally {
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
}
