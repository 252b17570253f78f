// Plays stages in headless chromium as a portrait phone, by touch (a tap on
// START or the page's ?stage=N, then upward and sideways swipes during play), and
// writes the replay each run left in the page's data folder, so that the desktop
// build can check that it reproduces (scripts/cross-build-test.sh).
//
// usage: node record-replays.cjs --out DIR [--site DIR] [--port N] [--stages 1,2,3] [--turned 1]
// (--port: the page server's; default a free one; --turned: the stages whose
// run turns the phone sideways and back upright halfway through)
// Writes DIR/web-stage-<N>.qvreplay per stage; exit code 0 when every stage was
// played to its goal and its replay was found.
'use strict';
const fs = require('fs');
const path = require('path');
const { sleep, serve, launch, PHONE, PageLog, Finger } = require('./harness.cjs');

const args = process.argv.slice(2);
const arg = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const root = path.resolve(__dirname, '..', '..');
const site = path.resolve(arg('--site', path.join(root, 'build/web/site')));
const port = Number(arg('--port', '0'));
const out = path.resolve(arg('--out', path.join(root, 'build/cross-build')));
const stages = arg('--stages', '1,2,3').split(',').map(Number);
const turned = arg('--turned', '').split(',').filter((s) => s).map(Number);

const DATA = '/home/web_user/.local/share/quorvane';

// A file of the game's data folder as the page's own file system holds it (base64).
function pageFile(name) {
  let s = '';
  for (const b of FS.readFile(name)) s += String.fromCharCode(b);
  return btoa(s);
}

// Held sideways and back upright during play, as a player turning the phone:
// the turn-your-phone card pauses the run under the Go Title? dialog, and NO
// goes on with it. The replay keeps both screen sizes and the pause.
async function turnAndBack(page, log, finger) {
  const at = Date.now();
  await page.setViewportSize({ width: PHONE.viewport.height, height: PHONE.viewport.width });
  await log.waitFor(/interrupted during play/, 10000, at);
  await sleep(1000);
  const backAt = Date.now();
  await page.setViewportSize(PHONE.viewport);
  await log.waitFor(/application resumed/, 10000, backAt);
  await sleep(500);
  const noAt = Date.now();
  await finger.tap(0.685, 0.555); // NO
  await log.waitFor(/message Unpause/, 10000, noAt);
}

async function recordStage(browser, url, stage, turn) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const log = new PageLog(page);
  const finger = await Finger.on(page);
  let crashed = false;
  page.on('crash', () => { crashed = true; });
  await page.goto(`${url}?stage=${stage}&trace=1`);
  await log.waitFor(/play starts/, 60000);
  // Up, across and down: the swipes land as jumps where a cable is there to take them.
  const swipes = [
    [[0.5, 0.62], [0.5, 0.44]], [[0.45, 0.6], [0.7, 0.6]], [[0.5, 0.45], [0.5, 0.63]],
    [[0.6, 0.6], [0.35, 0.6]], [[0.5, 0.62], [0.5, 0.44]],
  ];
  for (const [k, [from, to]] of swipes.entries()) {
    await sleep(2500);
    if (turn && k === 2) await turnAndBack(page, log, finger);
    // Slower than the phone tests' swipe: the software renderer may draw a
    // frame in 80 ms here, and a flick needs moves in more than one frame.
    await finger.swipe(from, to, 120, 4);
  }
  const clear = await log.waitFor(/view entered Clear/, 180000).catch(() => null);
  const saved = clear && await log.waitFor(/replay saved: /, 10000).catch(() => null);
  const data = saved && await page.evaluate(pageFile, `${DATA}/replays/last-stage-${stage - 1}.qvreplay`);
  const last = log.lines.slice(-3).map((l) => l.text).join(' | ');
  await context.close();
  if (crashed) throw new Error(`stage ${stage}: the page crashed (last lines: ${last})`);
  if (!clear) throw new Error(`stage ${stage}: no clear view (last lines: ${last})`);
  if (!data) throw new Error(`stage ${stage}: no replay saved`);
  const file = path.join(out, `web-stage-${stage}.qvreplay`);
  fs.writeFileSync(file, Buffer.from(data, 'base64'));
  const jumps = log.all(/jump from slot/).length;
  const turned = turn ? ', held sideways and back upright on the way' : '';
  console.log(`stage ${stage}: played to the goal in chromium by touch, ${jumps} jumps${turned}; ${file}`);
}

(async () => {
  fs.mkdirSync(out, { recursive: true });
  const browser = await launch();
  const server = await serve(site, port);
  let failed = 0;
  // One after the other: side by side, the software renderer's frames get too slow for flicks.
  for (const s of stages) {
    await recordStage(browser, server.url, s, turned.includes(s)).catch((e) => {
      console.log(`FAIL ${e.message}`);
      failed++;
    });
  }
  await server.stop();
  await browser.close();
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.error('ERROR', e);
  process.exit(2);
});
