// The game and the race server together, in Debian's chromium as portrait
// phones with touch: a real quorvane-server on SQLite in a temporary folder
// (on a free port of 127.0.0.1) serves the web build and the API on one origin.
//
//   A  a first visit gets a player; stage 1 cleared by touch shows WORLD #1 / 1
//   B  a second player sees A in the world list, races A's ghost (splits named),
//      clears faster; A's list then shows both
//   A  meanwhile clears again while offline: the run is sent once back online
//   C  opens a challenge link made by B: stage 1 starts against B's ghost; a
//      code that does not exist says so on the title
//   the app events reach /v1/stats
//
// usage: node online.cjs --server-bin FILE [--site DIR] [--stages DIR] [--shots DIR]
// Exit code 0 when every check passes. Printed figures: the wall time from a
// clear to the world rank on the view, and from opening a challenge link to play.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const { sleep, commandLine, launch, PHONE, PageLog, Finger, Report } = require('./harness.cjs');

const { arg, site } = commandLine(process.argv, 0);
const root = path.resolve(__dirname, '..', '..');
const serverBin = arg('--server-bin', path.join(root, 'build/debug/server/quorvane-server'));
const stages = arg('--stages', path.join(root, 'data/stages'));
const shots = arg('--shots', '');

// Where the buttons sit on the 412x915 phone: the UI is laid out in 540x960
// reference units, shrunk to fit (0.763 px a unit), so the canvas is 1199 units tall.
const SCALE = Math.min(412 / 540, 915 / 960);
const fromTop = (x, y) => [0.5 + (x * SCALE) / 412, (y * SCALE) / 915];
const fromBottom = (x, y) => [0.5 + (x * SCALE) / 412, 1 - (y * SCALE) / 915];
const START = [0.5, 0.712];
const STAGE_SELECT = [0.5, 0.812];
const BACK = fromTop(-210, 64);
const WORLD = fromBottom(208, 70);
const CHALLENGE = fromBottom(0, 100);
// The clear card (centre 40 units under the screen's, 560 tall) has RETRY 80 units over its bottom.
const RETRY = [0.5, 0.5 + ((40 + 280 - 80) * SCALE) / 915];
const YES = [0.315, 0.555]; // the Go Title? dialog's first answer
const worldRow = (i) => fromTop(0, 200 + 70 * i);

// The race server on a free port; resolves once it answers /healthz.
async function startServer() {
  const state = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-online-test-'));
  const child = spawn(serverBin, ['--host', '127.0.0.1', '--port', '0', '--state', state, '--site', site,
    '--stages', stages, '--workers', '2', '--answer-wait', '60'], { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the server did not start: ${out}`)), 30000);
    const take = (d) => {
      out += d.toString();
      const m = out.match(/127\.0\.0\.1:(\d+)/);
      if (m) {
        clearTimeout(timer);
        resolve(Number(m[1]));
      }
    };
    child.stdout.on('data', take);
    child.stderr.on('data', take);
    child.on('exit', (code) => reject(new Error(`the server stopped (${code}): ${out}`)));
  });
  const url = `http://127.0.0.1:${port}/`;
  for (let i = 0; i < 100; i++) {
    try {
      if ((await fetch(url + 'healthz')).ok) break;
    } catch (e) { /* not yet */ }
    await sleep(100);
  }
  return {
    url,
    stop: () => { child.kill('SIGTERM'); fs.rmSync(state, { recursive: true, force: true }); },
  };
}

// The phone's share sheet and clipboard, as the game uses them: the links handed on are kept.
function shareCatcher() {
  window.qvShared = [];
  Object.defineProperty(Navigator.prototype, 'share', {
    configurable: true, value: (data) => { window.qvShared.push(data.url); return Promise.resolve(); },
  });
}

async function phone(browser, name) {
  const context = await browser.newContext(PHONE);
  await context.addInitScript(shareCatcher);
  const page = await context.newPage();
  const log = new PageLog(page);
  const finger = await Finger.on(page);
  return { name, context, page, log, finger };
}

async function titleUp(p, since = 0) {
  await p.log.waitFor(/view entered Title/, 40000, since);
  await p.log.waitFor(/message TitleTransitionFinish/, 10000, since);
}

const line = (l) => (l ? l.text.replace(/^\d+ [\d.]+ (trace|info|warning|error): /, '') : 'missing');

// Plays stage 1 to the goal: `slow` spends three long flicks up in the air at
// jumping pace (a slower clear than none).
async function playToGoal(p, since, slow) {
  await p.log.waitFor(/play starts/, 40000, since);
  if (slow) {
    for (let i = 0; i < 3; i++) {
      await sleep(i ? 1600 : 200);
      await p.finger.swipe([0.5, 0.7], [0.5, 0.4]);
    }
  }
  return p.log.waitFor(/view entered Clear/, 150000, since);
}

async function openWorldList(p, since) {
  await p.finger.tap(...STAGE_SELECT);
  await p.log.waitFor(/view entered StageSelect/, 10000, since);
  await sleep(500);
  const at = Date.now();
  await p.finger.tap(...WORLD);
  await p.log.waitFor(/view entered World/, 10000, at);
  return p.log.waitFor(/world list of stage 1:/, 15000, at);
}

(async () => {
  const report = new Report();
  const server = await startServer();
  const browser = await launch();
  console.log(`chromium ${browser.version()}, server ${server.url}`);
  try {
    // ---- A: a first visit, a player, a slow clear, WORLD #1 / 1.
    const a = await phone(browser, 'A');
    await a.page.goto(server.url + '?trace=1');
    await titleUp(a);
    const player = await a.log.waitFor(/online: new player/, 20000).catch(() => null);
    report.check('a first visit gets a player', !!player, line(player));
    let at = Date.now();
    await a.finger.tap(...START);
    const clearA = await playToGoal(a, at, true).catch(() => null);
    const clearedAt = Date.now();
    const rankA = await a.log.waitFor(/online: WORLD #1 \/ 1 on stage 1/, 60000, at).catch(() => null);
    report.check('stage 1 cleared by touch shows WORLD #1 / 1', !!clearA && !!rankA, line(rankA));
    if (rankA) report.figure('a clear to its world rank on the view', `${((rankA.t - clearedAt) / 1000).toFixed(2)} s`);
    if (shots && rankA) await a.page.screenshot({ path: path.join(shots, 'online-clear-world-rank.png') });

    // ---- A again, offline (a faster run than the first, so a new best to send) ...
    await a.context.setOffline(true);
    at = Date.now();
    await a.finger.tap(...RETRY);
    const offlinePlay = playToGoal(a, at, false).then(async () => {
      const kept = await a.log.waitFor(/online: .*kept in the outbox|offline: sent later|run of stage 1 in the outbox/, 30000, at)
        .catch(() => null);
      return kept;
    }).catch(() => null);

    // ---- ... while B, a second player, races A's ghost from the world list.
    const b = await phone(browser, 'B');
    await b.page.goto(server.url + '?trace=1');
    await titleUp(b);
    await b.log.waitFor(/online: new player/, 20000);
    at = Date.now();
    const listB = await openWorldList(b, at).catch(() => null);
    report.check('a second player sees the first in the world list', !!listB && /#1 /.test(listB.text), line(listB));
    // The name field: the page's own text input over the canvas, so the phone's keyboard comes up.
    const field = b.page.locator('#qv-text');
    const names = [['x', /name not changed/], ['Night Owl', /online: now called Night Owl/]];
    const renamed = [];
    for (const [name, says] of names) {
      at = Date.now();
      await field.tap();
      await field.fill(name);
      await field.press('Enter');
      renamed.push(await b.log.waitFor(says, 15000, at).catch(() => null));
    }
    report.check('the name field renames the player (and refuses a bad name)', renamed.every((l) => l),
      renamed.map(line).join('; '));
    at = Date.now();
    await b.finger.tap(...worldRow(0));
    const racing = await b.log.waitFor(/world: racing .*'s .* on stage 1/, 20000, at).catch(() => null);
    const ghostB = await b.log.waitFor(/ghost runs .*'s run of/, 40000, at).catch(() => null);
    report.check('RACE fetches that run\'s ghost and starts stage 1 racing it', !!racing && !!ghostB, `${line(racing)}; ${line(ghostB)}`);
    const split = await b.log.waitFor(/split at tower \d+: .* vs /, 40000, at).catch(() => null);
    report.check('the splits name the world ghost', !!split, line(split));
    if (shots && split) await b.page.screenshot({ path: path.join(shots, 'online-race-world-ghost.png') });
    const clearB = await playToGoal(b, at, false).catch(() => null);
    const differenceB = await b.log.waitFor(/clear difference -.* vs /, 5000, at).catch(() => null);
    const rankB = await b.log.waitFor(/online: WORLD #1 \/ 2 on stage 1/, 60000, at).catch(() => null);
    report.check('the second player clears faster: WORLD #1 / 2', !!clearB && !!differenceB && !!rankB,
      `${line(differenceB)}; ${line(rankB)}`);

    // ---- The offline clear is sent once A is online again.
    const kept = await offlinePlay;
    report.check('a clear made offline stays in the outbox', !!kept, line(kept));
    at = Date.now();
    await a.context.setOffline(false);
    const sent = await a.log.waitFor(/online: WORLD #\d+ \/ \d+ on stage 1/, 60000, at).catch(() => null);
    report.check('... and is sent after going online again', !!sent, line(sent));

    // ---- A's list now shows both.
    at = Date.now();
    await a.finger.tap(...BACK);
    await a.log.waitFor(/message Pause/, 5000, at);
    await sleep(600);
    await a.finger.tap(...YES);
    await titleUp(a, at);
    const listA = await openWorldList(a, at).catch(() => null);
    const nameA = player ? player.text.replace(/^.*new player (\S+) .*$/, '$1') : '?';
    report.check('the first player\'s list shows both', !!listA && /#1 .*#2 /.test(listA.text) &&
      listA.text.includes('Night Owl') && listA.text.includes(nameA), line(listA));
    if (shots) await a.page.screenshot({ path: path.join(shots, 'online-world-list.png') });

    // ---- B makes a challenge of its run; C opens the link.
    at = Date.now();
    await b.finger.tap(...CHALLENGE);
    const link = await b.log.waitFor(/challenge link: http/, 20000, at).catch(() => null);
    const shared = await b.page.evaluate(() => window.qvShared);
    const url = link ? link.text.replace(/^.*challenge link: /, '') : '';
    report.check('CHALLENGE makes a link and hands it to the share sheet', !!link && shared.includes(url), `${url}; shared ${JSON.stringify(shared)}`);
    if (!url) throw new Error('no challenge link to open');
    // The link sends the browser to the game page with the challenge; the
    // test follows it by hand to add the page's tracing.
    const hop = await fetch(url, { redirect: 'manual' });
    const target = new URL(hop.headers.get('location') || '/', url).href;
    report.check('the challenge link leads to the game page with its code', hop.status === 302 && /[?&]challenge=/.test(target),
      `${hop.status} ${target}`);
    const c = await phone(browser, 'C');
    at = Date.now();
    await c.page.goto(target + (target.includes('?') ? '&' : '?') + 'trace=1');
    const challenged = await c.log.waitFor(/challenge [A-Z2-9]{6}: racing .* on stage 1/, 60000, at).catch(() => null);
    const playC = await c.log.waitFor(/play starts/, 40000, at).catch(() => null);
    const ghostC = await c.log.waitFor(/ghost runs .*'s run of/, 10000, at).catch(() => null);
    report.check('a challenge link starts stage 1 against that ghost', !!challenged && !!playC && !!ghostC,
      `${line(challenged)}; ${line(ghostC)}`);
    if (playC) report.figure('opening a challenge link to play', `${((playC.t - at) / 1000).toFixed(2)} s`);

    // A code nobody made.
    const d = await phone(browser, 'D');
    await d.page.goto(server.url + '?challenge=ZZZZZZ&trace=1');
    const none = await d.log.waitFor(/online notice: No such challenge/, 60000).catch(() => null);
    report.check('a challenge code that does not exist says so on the title', !!none, line(none));

    // ---- The app events reached the server.
    let clears = 0;
    for (let i = 0; i < 40 && clears === 0; i++) {
      const stats = await (await fetch(server.url + 'v1/stats')).json();
      clears = (stats.clears || []).filter((r) => r.stage === 1).reduce((s, r) => s + r.clears, 0);
      if (!clears) await sleep(500);
    }
    report.check('the clears\' app events reach /v1/stats', clears > 0, `${clears} clears of stage 1`);

    for (const p of [a, b, c, d]) {
      const errors = p.log.errors();
      report.check(`no script errors on phone ${p.name}`, errors.length === 0, errors.map((e) => e.text).join(' | '));
    }
  } catch (e) {
    report.check('the online flow', false, e.message);
  } finally {
    await browser.close();
    server.stop();
  }
  console.log(report.failed.length ? `FAILED: ${report.failed.join('; ')}` : 'ALL PASS');
  process.exit(report.failed.length ? 1 : 0);
})().catch((e) => {
  console.error('ERROR', e);
  process.exit(2);
});
