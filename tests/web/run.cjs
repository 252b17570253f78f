// Browser tests of the web build, in Debian's chromium (headless, SwiftShader
// WebGL) as a portrait phone with a touch screen.
//
// usage: node run.cjs [--site DIR] [--port N] [--shots DIR]
//   --site   the built page (default build/web/site)
//   --port   where the test server listens (default 8091)
//   --shots  write web-play.png and web-stage-select.png there
//   --only   the groups to run, by function name, comma-separated
//   --runs   how many times firstVisit visits and slowPhone plays each CPU rate (default 1;
//            figures min / median)
// Exit code 0 when every check passes. Figures (fps, START to play, the first visit on a
// slow link, frames with the CPU slowed 4x and 6x) are printed, not checked.
'use strict';
const path = require('path');
const { sleep, serve, commandLine, launch, PHONE, PageLog, Finger, Report } = require('./harness.cjs');
const { RawBrowser } = require('./rawcdp.cjs');

const { arg, site, port } = commandLine(process.argv, 8091);
const shots = arg('--shots', '');

// Where the title's and the stage-select view's buttons sit on a portrait phone
// (fractions of the viewport; a miss shows up as the view never being entered).
const START = [0.5, 0.712];
const STAGE_SELECT = [0.5, 0.812];

// The game's log lines waited for here are named in engine/core/TraceLines.h and game/flow/TraceLines.h
// (change both sides together).

// What the page itself measures: touch times, "play starts" lines, and the
// loudest sample that reached the speakers (an analyser beside whatever the
// game connects to them, read every 20 ms).
function pageClock() {
  window.qvSound = { loudest: 0 };
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    const made = connect.call(this, target, ...rest);
    if (target instanceof AudioDestinationNode) {
      const ctx = this.context;
      if (!ctx.qvAnalyser) {
        ctx.qvAnalyser = ctx.createAnalyser();
        const samples = new Float32Array(ctx.qvAnalyser.fftSize);
        setInterval(() => {
          ctx.qvAnalyser.getFloatTimeDomainData(samples);
          for (const v of samples) window.qvSound.loudest = Math.max(window.qvSound.loudest, Math.abs(v));
        }, 20);
      }
      connect.call(this, ctx.qvAnalyser);
    }
    return made;
  };
  window.qvMarks = { touchStarts: [], touchEnds: [], playStarts: [], vibrations: [], fullscreen: 0 };
  // The phone's motor and the whole screen, as the game asks for them.
  Object.defineProperty(Navigator.prototype, 'vibrate', {
    configurable: true, value: (ms) => { window.qvMarks.vibrations.push(ms); return true; },
  });
  Element.prototype.requestFullscreen = function () { window.qvMarks.fullscreen++; return Promise.resolve(); };
  document.addEventListener('touchstart', () => window.qvMarks.touchStarts.push(performance.now()), true);
  document.addEventListener('touchend', () => window.qvMarks.touchEnds.push(performance.now()), true);
  const log = console.log;
  console.log = function (...a) {
    if (/play starts/.test(String(a[0]))) window.qvMarks.playStarts.push(performance.now());
    return log.apply(this, a);
  };
}

// Frames the browser showed over `ms` milliseconds, counted in the page.
function framesPerSecond(ms) {
  return new Promise((resolve) => {
    let n = 0;
    const t0 = performance.now();
    const tick = () => {
      n++;
      const dt = performance.now() - t0;
      if (dt < ms) requestAnimationFrame(tick);
      else resolve((n * 1000) / dt);
    };
    requestAnimationFrame(tick);
  });
}

// The records file as the browser's storage (IndexedDB) holds it, or null.
const DATA = '/home/web_user/.local/share/quorvane';
function storedRecords(data) {
  return new Promise((resolve) => {
    const open = indexedDB.open(data);
    open.onerror = () => resolve(null);
    open.onsuccess = () => {
      const db = open.result;
      const done = (v) => { db.close(); resolve(v); };
      try {
        const get = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').get(data + '/records.txt');
        get.onsuccess = () => done(get.result ? new TextDecoder().decode(get.result.contents) : null);
        get.onerror = () => done(null);
      } catch (e) {
        done(null);
      }
    };
  });
}

// The names of every file the browser's storage holds for the game.
function storedNames(data) {
  return new Promise((resolve) => {
    const open = indexedDB.open(data);
    open.onerror = () => resolve([]);
    open.onsuccess = () => {
      const db = open.result;
      try {
        const keys = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').getAllKeys();
        keys.onsuccess = () => { db.close(); resolve(keys.result.map(String)); };
        keys.onerror = () => { db.close(); resolve([]); };
      } catch (e) {
        db.close();
        resolve([]);
      }
    };
  });
}

async function waitForStoredRecord(page, key, ms) {
  const end = Date.now() + ms;
  for (;;) {
    const text = await page.evaluate(storedRecords, DATA);
    if ((text && text.includes(key)) || Date.now() > end) return text;
    await sleep(100);
  }
}

// The game's sound output (engine/audio/BrowserAudioOutput.cpp): its audio
// context's state ('none' before the first gesture), whether the worklet plays
// it, and the worklet's counts of samples played and left silent.
const audioState = () => (window.Module && Module.qvAudio && Module.qvAudio.ctx ? Module.qvAudio.ctx.state : 'none');
const audioOutput = () => {
  const a = window.Module && Module.qvAudio;
  return a ? { state: a.ctx ? a.ctx.state : 'none', worklet: !!a.node, played: a.stats.played, starved: a.stats.starved } : null;
};

async function titleUp(log, since = 0) {
  await log.waitFor(/view entered Title/, 30000, since);
  await log.waitFor(/message TitleTransitionFinish/, 10000, since);
}

// The address options are refused before anything starts, on the page and in the console.
async function refusedOptions(browser, server, report) {
  const cases = [
    ['?stage=0', '?stage=0: expected a stage button number'],
    ['?stage=eleven', '?stage=eleven: expected'],
    ['?stage=4', '?stage=4: stage button 4 cannot be pressed yet'],
    ['?stage', '?stage needs a value'],
    ['?seed=', '?seed=: expected a whole number'],
    ['?trace=yes', '?trace=yes: expected ?trace=1'],
    ['?data-dir=/tmp', '?data-dir is not an option of the page address'],
  ];
  const context = await browser.newContext(PHONE);
  for (const [query, says] of cases) {
    const page = await context.newPage();
    const log = new PageLog(page);
    await page.goto(server.url + query);
    const box = page.locator('#refusal');
    let shown = '';
    try {
      await box.waitFor({ state: 'visible', timeout: 20000 });
      shown = await box.textContent();
    } catch (e) { /* reported below */ }
    await sleep(500);
    const inConsole = log.find(new RegExp(says.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')));
    const started = log.find(/window: \d+x\d+ pixels/);
    report.check(`address ${query} refused`, shown.includes(says) && inConsole && inConsole.type === 'error' && !started,
      `page "${shown}", console ${inConsole ? inConsole.type : 'silent'}, ${started ? 'but the game started' : 'nothing started'}`);
    await page.close();
  }
  await context.close();
}

// Title, START by touch, play, a swipe up jumps, the stage to its goal, and the
// stored time on the stage-select view after a reload; then a visit with no network.
async function playAndKeepRecord(browser, server, report) {
  const context = await browser.newContext(PHONE);
  await context.addInitScript(pageClock);
  const page = await context.newPage();
  const log = new PageLog(page);
  const finger = await Finger.on(page);

  await page.goto(server.url + '?trace=1');
  await titleUp(log);
  const window = log.find(/window: \d+x\d+ pixels/);
  report.check('title comes up', !!window, window && window.text);
  // A second tab of the game plays, but with saving off: one tab writes the records.
  const second = await context.newPage();
  const secondLog = new PageLog(second);
  await second.goto(server.url + '?trace=1');
  const off = await secondLog.waitFor(/saving is off/, 30000).catch(() => null);
  const secondTitle = await titleUp(secondLog).then(() => true, () => false);
  report.check('a second tab plays with saving off', !!off && secondTitle && !log.find(/saving is off/),
    off ? off.text.replace(/^.*warning: /, '') : 'saving stayed on');
  await second.close();

  const soundBefore = await page.evaluate(audioState);

  const tapAt = Date.now();
  await finger.tap(...START);
  const loading = await log.waitFor(/view entered Loading/, 10000, tapAt);
  report.check('a touch tap on START starts stage 1', !!loading);
  const play = await log.waitFor(/play starts/, 30000, tapAt);
  await log.waitFor(/view entered MainGame/, 10000, tapAt);
  report.check('play starts', !!play, play.text);
  // The title plays behind the menu too: the stage's start is the first after the tap.
  const marks = await page.evaluate(() => window.qvMarks);
  report.check('START asks for the whole screen in a browser tab', marks.fullscreen === 1, `${marks.fullscreen} requests`);
  const tapInPage = marks.touchStarts[marks.touchStarts.length - 1];
  const started = marks.playStarts.find((t) => t > tapInPage);
  report.figure('START tap to play (in page)', `${((started - tapInPage) / 1000).toFixed(2)} s (target 1.5 s or less)`);
  const soundAfter = await page.evaluate(audioState);
  // Made at the first touch, not before (an earlier one only warns and waits).
  report.check('sound starts with the first touch', soundBefore === 'none' && soundAfter === 'running',
    `audio context ${soundBefore} -> ${soundAfter}`);

  // The music alone, then the jump over it (the music is ducked under it).
  await page.evaluate(() => { window.qvSound.loudest = 0; });
  await sleep(1500);
  const music = await page.evaluate(() => window.qvSound.loudest);
  await page.evaluate(() => { window.qvSound.loudest = 0; });
  const swipeAt = Date.now();
  await finger.swipe([0.5, 0.62], [0.5, 0.44]);
  const jump = await log.waitFor(/jump from slot/, 5000, swipeAt).catch(() => null);
  const swipe = await page.evaluate(() => window.qvMarks.touchEnds.slice(-1)[0] - window.qvMarks.touchStarts.slice(-1)[0]);
  report.check('a touch swipe upward jumps', !!jump, `${jump ? jump.text : 'no jump'} (swipe of ${swipe.toFixed(0)} ms)`);
  await sleep(600);
  const whoosh = await page.evaluate(() => window.qvSound.loudest);
  const output = await page.evaluate(audioOutput);
  report.check('the jump sounds, through the audio worklet', whoosh > 0.05 && whoosh > 2 * music && !!output && output.worklet,
    `loudest sample ${whoosh.toFixed(3)} after the swipe, ${music.toFixed(3)} before it; ${!output ? 'not the game\'s own output' : output.worklet ? `the worklet played ${output.played} samples` : 'scheduled buffers'}`);
  const warned = log.all(/ScriptProcessorNode|AudioContext was not allowed to start/);
  report.check('no warning about the sound output in the console', warned.length === 0, warned.map((l) => l.text).join(' | '));
  const buzz = await page.evaluate(() => window.qvMarks.vibrations);
  report.check('the jump and the landing vibrate the phone', buzz.includes(12) && buzz.includes(20), `vibrations ${JSON.stringify(buzz)} ms`);
  const starvedBefore = (await page.evaluate(audioOutput)).starved;
  const fps = await page.evaluate(framesPerSecond, 10000);
  report.figure('frames per second over 10 s of play (in page)', `${fps.toFixed(1)} (target 55 or more)`);
  report.figure('sound samples the worklet had to leave silent over those 10 s', `${(await page.evaluate(audioOutput)).starved - starvedBefore}`);
  if (shots) await page.screenshot({ path: path.join(shots, 'web-play.png') });

  const clear = await log.waitFor(/view entered Clear/, 120000, swipeAt).catch(() => null);
  report.check('stage 1 played to the goal', !!clear, clear ? clear.text : 'no clear view');
  const shown = await log.waitFor(/stage button 1 shows the best time/, 5000, swipeAt).catch(() => null);
  const best = shown && shown.text.replace(/.*best time /, '');
  report.check('the clear time becomes the best time', !!best, best || 'none');
  const stored = await waitForStoredRecord(page, 'time_0', 10000);
  report.check('the best time is saved in the browser\'s storage', !!stored && stored.includes('time_0'),
    JSON.stringify(stored));

  const reloadAt = Date.now();
  await page.reload();
  await titleUp(log, reloadAt);
  await finger.tap(...STAGE_SELECT);
  await log.waitFor(/view entered StageSelect/, 10000, reloadAt);
  const after = await log.waitFor(/stage button 1 shows the best time/, 5000, reloadAt).catch(() => null);
  const kept = after && after.text.replace(/.*best time /, '');
  report.check('after a reload the stage-select view shows the stored time', !!best && kept === best,
    `before ${best}, after ${kept}`);
  const reloadedOff = log.find(/saving is off/, reloadAt);
  report.check('the reloaded page saves again (the old page let go of the folder)', !reloadedOff,
    reloadedOff ? reloadedOff.text : 'saving on');
  await sleep(1200); // the view's slide
  if (shots) await page.screenshot({ path: path.join(shots, 'web-stage-select.png') });

  // A second visit without a network comes from the offline copy.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await server.stop();
  const offlineAt = Date.now();
  await page.reload();
  const offline = await titleUp(log, offlineAt).then(() => true, () => false);
  report.check('a visit without a network starts from the offline copy', offline);

  const errors = log.errors();
  report.check('no script errors in the page', errors.length === 0, errors.map((e) => e.text).join(' | '));
  await context.close();
}

// On a desktop browser: a mouse drag and a key flick jump; a hidden tab pauses
// the game as a lost focus does, and showing it again resumes. The page is
// served as from another machine over plain http (no secure context, so no
// AudioWorklet): the jumps still sound, through scheduled buffers.
async function desktopAndHiddenTab(browser, server, report) {
  const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
  await context.addInitScript(pageClock);
  await context.addInitScript(() => {
    Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', { configurable: true, get: () => undefined });
  });
  const page = await context.newPage();
  const log = new PageLog(page);
  await page.goto(server.url + '?stage=1&seed=5&trace=1');
  const play = await log.waitFor(/play starts/, 30000).catch(() => null);
  report.check('?stage=1 starts stage 1 directly', !!play);
  await log.waitFor(/view entered MainGame/, 10000).catch(() => null);
  await sleep(1000);

  // Quick, as the touch swipe: a flick is over within 0.4 s of game time.
  let at = Date.now();
  await page.mouse.move(270, 600);
  await page.mouse.down();
  await page.mouse.move(270, 510);
  await page.mouse.move(270, 420);
  await page.mouse.up();
  const dragJump = await log.waitFor(/jump from slot/, 5000, at).catch(() => null);
  report.check('a mouse drag upward jumps', !!dragJump, dragJump ? dragJump.text : 'no jump');

  await log.waitFor(/landed on slot/, 5000, at).catch(() => null);
  await sleep(500); // the landing's sound
  await page.evaluate(() => { window.qvSound.loudest = 0; });
  await sleep(700);
  const music = await page.evaluate(() => window.qvSound.loudest);
  await page.evaluate(() => { window.qvSound.loudest = 0; });
  at = Date.now();
  await page.keyboard.press('ArrowDown');
  const keyJump = await log.waitFor(/jump from slot/, 5000, at).catch(() => null);
  report.check('a key flick jumps', !!keyJump, keyJump ? keyJump.text : 'no jump');
  await sleep(600);
  const heard = await page.evaluate(() => window.qvSound.loudest);
  const output = await page.evaluate(audioOutput);
  report.check('without AudioWorklet the jump sounds through scheduled buffers', heard > 0.05 && heard > 2 * music && !!output && !output.worklet,
    `loudest sample ${heard.toFixed(3)} after the key flick, ${music.toFixed(3)} before it; ${output ? `audio context ${output.state}, ${output.worklet ? 'a worklet' : 'no worklet'}` : 'no sound output'}`);

  // The capture key's picture goes into the browser's storage with the records.
  at = Date.now();
  await page.keyboard.press('p');
  const capture = await log.waitFor(/screen capture: /, 10000, at).catch(() => null);
  let names = [];
  for (let end = Date.now() + 10000; Date.now() < end; await sleep(200)) {
    names = await page.evaluate(storedNames, DATA);
    if (names.some((n) => /ScreenShots\/.+\.png$/.test(n))) break;
  }
  const kept = names.find((n) => /ScreenShots\/.+\.png$/.test(n));
  report.check('a screen capture is kept in the browser\'s storage', !!capture && !!kept, kept || (capture ? 'not stored' : 'no capture'));

  const setHidden = (hidden) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  };
  at = Date.now();
  await page.evaluate(setHidden, true);
  const paused = await log.waitFor(/application paused/, 5000, at).catch(() => null);
  const dialog = await log.waitFor(/interrupted during play/, 5000, at).catch(() => null);
  await page.evaluate(setHidden, false);
  const resumed = await log.waitFor(/application resumed/, 5000, at).catch(() => null);
  report.check('a hidden tab pauses as a lost focus does (the Go Title? dialog), and resumes when shown',
    !!paused && !!dialog && !!resumed,
    [paused, dialog, resumed].map((l) => (l ? l.text.replace(/^\d+ [\d.]+ trace: /, '') : 'missing')).join('; '));
  await context.close();
}

// A tab really put in the background, and a minimised window: the page gets no
// frames while hidden, and its hiding and showing reach the game in one batch
// when it comes back. The run must be paused with the Go Title? dialog up, and
// NO must go on with the same run where it stopped.
async function realHides(browser, server, report) {
  const raw = await RawBrowser.launch();
  try {
    const page = await raw.newPage(PHONE);
    const log = new PageLog(page);
    const finger = new Finger(page, page.cdp);
    await page.goto(server.url + '?stage=1&seed=5&trace=1');
    await log.waitFor(/view entered MainGame/, 40000);
    await page.evaluate(() => {
      window.qvFrames = 0;
      const count = () => { window.qvFrames++; requestAnimationFrame(count); };
      requestAnimationFrame(count);
    });
    const ways = [['a tab switch', (during) => page.behindAnotherTab(during)], ['a minimised window', (during) => page.minimised(during)]];
    for (const [way, hide] of ways) {
      await sleep(1500);
      const at = Date.now();
      let hidden = null;
      await hide(async () => {
        await sleep(300);
        const before = await page.evaluate(() => [document.visibilityState, window.qvFrames]);
        await sleep(1200);
        const after = await page.evaluate(() => [document.visibilityState, window.qvFrames]);
        hidden = { state: after[0], frames: after[1] - before[1], sound: await page.evaluate(audioState) };
      });
      const paused = await log.waitFor(/application paused/, 5000, at).catch(() => null);
      const dialog = await log.waitFor(/interrupted during play/, 5000, at).catch(() => null);
      const resumed = await log.waitFor(/application resumed/, 5000, at).catch(() => null);
      report.check(`${way}: the page is hidden and gets no frames`, hidden && hidden.state === 'hidden' && hidden.frames === 0,
        hidden ? `${hidden.state}, ${hidden.frames} frames in 1.2 s` : 'not measured');
      report.check(`${way} pauses the run with the Go Title? dialog up`, !!paused && !!dialog && !!resumed,
        [paused, dialog, resumed].map((l) => (l ? l.text.replace(/^\d+ [\d.]+ trace: /, '') : 'missing')).join('; '));
      // The run stands still under the dialog.
      await sleep(800);
      const standing = log.all(/jump from slot|landed on slot|knocked off|shocked/, at + 300);
      const noAt = Date.now();
      await finger.tap(0.685, 0.555); // NO, right of the dialog's two answers
      const unpause = await log.waitFor(/message Unpause/, 5000, noAt).catch(() => null);
      // Sound: none before the first touch (the NO of the first hide), then
      // suspended while hidden and going again after NO.
      const soundAfter = await page.evaluate(audioState);
      report.check(`${way}: the sound stops while hidden and goes on after NO`,
        hidden && hidden.sound !== 'running' && soundAfter === 'running', `${hidden ? hidden.sound : '?'} -> ${soundAfter}`);
      // A flick jumps again (a few tries: a figure may have knocked the runner off).
      let jump = null;
      let swipeAt = 0;
      for (let tries = 0; tries < 3 && !jump; tries++) {
        await sleep(tries ? 1500 : 500);
        swipeAt = Date.now();
        await finger.swipe([0.5, 0.62], [0.5, 0.44]);
        jump = await log.waitFor(/jump from slot/, 2000, swipeAt).catch(() => null);
      }
      const restarted = log.find(/play starts|view entered (Loading|Title)/, at);
      report.check(`${way}: NO goes on with the same run`, !!unpause && !!jump && !restarted,
        `${unpause ? 'unpaused' : 'not unpaused'}, ${jump ? jump.text.replace(/^.*trace: /, '') : 'no jump after'}` +
        `${restarted ? ', but ' + restarted.text : ''}${standing.length ? `, ${standing.length} moves while paused` : ''}`);
      await log.waitFor(/landed on slot/, 5000, swipeAt).catch(() => null);
    }
    const errors = log.errors();
    report.check('no script errors in the hidden page', errors.length === 0, errors.map((e) => e.text).join(' | '));
  } finally {
    await raw.close();
  }
}

// The first visit on a slow phone link (1.6 Mbit/s down, 150 ms latency, by
// CDP network throttling, the browser's cache off): what crosses the network
// until the title is up and can be tapped, and how long that takes from the
// tap on the link. `--runs N` visits N times and prints the min / median.
async function firstVisitRun(browser, server) {
  const context = await browser.newContext(PHONE);
  try {
    const page = await context.newPage();
    const log = new PageLog(page);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8,
    });
    const files = new Map();
    cdp.on('Network.responseReceived', (e) => {
      const name = new URL(e.response.url).pathname.replace(/^.*\//, '') || 'index.html';
      const h = e.response.headers;
      files.set(e.requestId, { name, coding: h['content-encoding'] || h['Content-Encoding'] || 'none', bytes: 0 });
    });
    cdp.on('Network.loadingFinished', (e) => {
      const f = files.get(e.requestId);
      if (f) f.bytes = e.encodedDataLength;
    });
    const at = Date.now();
    await page.goto(server.url + '?trace=1');
    const up = await titleUp(log, at).then(() => Date.now(), () => 0);
    await sleep(300); // the last responses' byte counts
    const list = [...files.values()];
    return { list, total: list.reduce((sum, f) => sum + f.bytes, 0), seconds: up ? (up - at) / 1000 : 0 };
  } finally {
    await context.close();
  }
}

async function firstVisit(browser, server, report) {
  const runs = [];
  for (let i = 0; i < RUNS; i++) runs.push(await firstVisitRun(browser, server));
  const { list, total } = runs[runs.length - 1];
  const wasm = list.find((f) => f.name === 'index.wasm');
  report.figure('first visit transfer until the title is up',
    `${(total / 1000).toFixed(0)} KB (${list.filter((f) => f.bytes > 2000).map((f) => `${f.name} ${(f.bytes / 1000).toFixed(0)} KB ${f.coding}`).join(', ')}; target 900 KB or less)`);
  const times = runs.filter((r) => r.seconds).map((r) => r.seconds);
  const never = runs.length - times.length;
  report.figure(`tap on the link to the title up at 1.6 Mbit/s, 150 ms${runs.length > 1 ? `, min / median of ${runs.length}` : ''}`,
    times.length ? `${times.length > 1 ? `${Math.min(...times).toFixed(2)} / ${median(times).toFixed(2)}` : times[0].toFixed(2)} s` +
      `${never ? ` (${never} never up)` : ''} (target 2 s or less)` : 'never');
  report.check('the first visit comes compressed and under 900 KB', !never && total <= 900e3 && wasm && wasm.coding !== 'none',
    `${(total / 1000).toFixed(0)} KB, the program ${wasm ? wasm.coding : 'not loaded'}${never ? `; the title never came up in ${never} of ${runs.length}` : ''}`);
}

// A slow phone: the page's main thread slowed 4x and 6x (CDP CPU throttling; a
// mid-range phone's core against this machine's) at a phone's pixel ratio, as a
// player meets it: no tracing (a traced stage load writes thousands of lines to
// the console). Printed for each: START to play, the frames while the stage
// loads, and in play the frame rate, the game's own work per frame (its frame
// callback) and the canvas' pixels per CSS pixel at the end. `--runs N` plays
// each N times and prints the min / median of each figure.
const RUNS = Number(arg('--runs', '1'));
const LOAD_END_SENT = 'ローディング終了のメッセージバスをUIに送信'; // game/flow/TraceLines.h
async function slowPhoneRun(browser, server, rate) {
  const context = await browser.newContext({ ...PHONE, deviceScaleFactor: 2.625 });
  await context.addInitScript((endLine) => {
    // Every frame callback's own time, and the frames' start times.
    window.qvFrames = { starts: [], work: [] };
    const raf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (cb) => raf((t) => {
      const t0 = performance.now();
      window.qvFrames.starts.push(t0);
      cb(t);
      window.qvFrames.work.push(performance.now() - t0);
    });
    window.qvMarks = { touch: 0, play: 0 };
    document.addEventListener('touchstart', () => { window.qvMarks.touch = performance.now(); }, true);
    const log = console.log;
    console.log = function (...a) {
      if (!window.qvMarks.play && window.qvMarks.touch && String(a[0]).includes(endLine)) window.qvMarks.play = performance.now();
      return log.apply(this, a);
    };
  }, LOAD_END_SENT);
  const page = await context.newPage();
  const log = new PageLog(page);
  const finger = await Finger.on(page);
  const cdp = await context.newCDPSession(page);
  try {
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    await page.goto(server.url);
    await log.waitFor(/window: \d+x\d+ pixels/, 60000);
    // The title is up and still once ten frames in a row came within 200 ms
    // (on a loaded machine that may not come: then after 30 s).
    await page.waitForFunction(() => {
      const s = window.qvFrames.starts;
      if (s.length < 11) return false;
      for (let i = s.length - 10; i < s.length; i++) if (s[i] - s[i - 1] > 200) return false;
      return true;
    }, null, { timeout: 30000, polling: 100 }).catch(() => {});
    await sleep(1500);
    const tapAt = Date.now();
    await finger.tap(...START);
    await log.waitFor(new RegExp(LOAD_END_SENT), 60000, tapAt);
    await sleep(1500);
    const playFrom = await page.evaluate(() => window.qvFrames.starts.length);
    const soundFrom = await page.evaluate(audioOutput);
    await sleep(3000);
    const f = await page.evaluate(() => ({ ...window.qvFrames, marks: window.qvMarks, canvas: document.getElementById('canvas').width }));
    const soundTo = await page.evaluate(audioOutput);
    const loading = [];
    for (let i = 1; i < f.starts.length; i++) {
      if (f.starts[i] > f.marks.touch && f.starts[i] <= f.marks.play) loading.push(f.starts[i] - f.starts[i - 1]);
    }
    const play = f.starts.slice(playFrom);
    return {
      startToPlay: (f.marks.play - f.marks.touch) / 1000,
      loadFps: loading.length ? (loading.length * 1000) / loading.reduce((a, b) => a + b, 0) : 0,
      longest: Math.max(0, ...loading),
      over50: loading.filter((d) => d > 50).length,
      frames: loading.length,
      playFps: play.length > 1 ? ((play.length - 1) * 1000) / (play[play.length - 1] - play[0]) : 0,
      work: median(f.work.slice(playFrom)),
      scale: f.canvas / PHONE.viewport.width,
      silent: soundTo.starved - soundFrom.starved, // sound samples the worklet ran dry for
      samples: soundTo.played - soundFrom.played,
    };
  } finally {
    await context.close();
  }
}

function median(a) {
  const b = [...a].sort((x, y) => x - y);
  return b.length ? b[Math.floor(b.length / 2)] : 0;
}

async function slowPhone(browser, server, report) {
  for (const rate of [1, 4, 6]) {
    const runs = [];
    for (let i = 0; i < RUNS; i++) {
      try {
        runs.push(await slowPhoneRun(browser, server, rate));
      } catch (e) {
        report.figure(`CPU ${rate}x, pixel ratio 2.625`, `not measured: ${e.message}`);
      }
    }
    if (!runs.length) continue;
    // One run: its figure; more: min / median of each.
    const fig = (key, digits) => {
      const v = runs.map((r) => r[key]);
      return runs.length === 1 ? v[0].toFixed(digits) : `${Math.min(...v).toFixed(digits)} / ${median(v).toFixed(digits)}`;
    };
    report.figure(`CPU ${rate}x, pixel ratio 2.625${runs.length > 1 ? `, min / median of ${runs.length}` : ''}`,
      `START to play ${fig('startToPlay', 2)} s; loading ${fig('loadFps', 1)} fps, longest frame ` +
      `${fig('longest', 0)} ms, ${fig('over50', 0)} of ${fig('frames', 0)} frames over 50 ms; ` +
      `play ${fig('playFps', 1)} fps, game's own work ${fig('work', 1)} ms a frame (median), ` +
      `${fig('scale', 2)} canvas pixels per CSS pixel`);
    report.figure(`CPU ${rate}x, sound`, `${fig('silent', 0)} of ${fig('samples', 0)} samples left silent over 3 s of play (the worklet ran dry)`);
  }
}

// The resolution governor at a 2.625 pixel ratio: with the CPU slowed 4x in
// play the frames run late and the canvas steps down (never below one pixel per
// CSS pixel) while the game's screen keeps its size; back at full speed, where
// the frames then come on time, it steps up again.
async function renderScale(browser, server, report) {
  const context = await browser.newContext({ ...PHONE, deviceScaleFactor: 2.625 });
  const page = await context.newPage();
  const log = new PageLog(page);
  const cdp = await context.newCDPSession(page);
  const canvas = () => page.evaluate(() => document.getElementById('canvas').width);
  try {
    await page.goto(server.url + '?stage=1&seed=5&trace=1');
    await log.waitFor(/view entered MainGame/, 40000);
    const full = Math.floor(412 * 2.625);
    const slowAt = Date.now();
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    const down = await log.waitFor(/render scale: .*frames late/, 15000, slowAt).catch(() => null);
    // The canvas as the step down left it: read at once, since once the smaller
    // canvas holds the display's rate the governor may step up again.
    const slowWidth = await canvas();
    await sleep(6000); // a step a second while the frames stay late
    const windowLine = log.find(/window: \d+x\d+ pixels/);
    const steps = log.all(/render scale: /, slowAt).map((l) => Number(/render scale: ([\d.]+)/.exec(l.text)[1]));
    report.check('CPU 4x: the frames run late and the canvas steps down, not below 1 pixel per CSS pixel',
      !!down && slowWidth < full && slowWidth >= 412 && steps.every((s) => s >= 1) && !!windowLine && windowLine.text.includes(`${full}x`),
      `${steps.map((s) => s.toFixed(2)).join(' -> ') || 'no step'}; canvas ${slowWidth} of ${full} pixels wide`);
    const fastAt = Date.now();
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    await sleep(1200);
    // The governor takes 90 % of the display's rate as on time: the step up is
    // checked where the page then holds 57 frames a second or more, and was
    // not slowed again while it waited (a shared machine).
    const fps = await page.evaluate(framesPerSecond, 1500);
    const up = fps >= 57 ? await log.waitFor(/render scale: .*frames on time/, 20000, fastAt).catch(() => null) : null;
    const fastWidth = await canvas();
    const fpsAfter = fps >= 57 && !up ? await page.evaluate(framesPerSecond, 3000) : fps;
    for (const l of log.all(/render scale: /, slowAt)) console.log(`  ${l.text}`);
    // A step up is a scale above the one before it (the canvas may still have
    // stepped down once after its width was read under the slow CPU).
    const scaleOf = (l) => Number(/render scale: ([\d.]+)/.exec(l.text)[1]);
    const stepsSoFar = log.all(/render scale: /, slowAt);
    const upAt = up ? stepsSoFar.indexOf(up) : -1;
    const steppedUp = upAt > 0 && scaleOf(up) > scaleOf(stepsSoFar[upAt - 1]) && fastWidth >= 412;
    if (up || fpsAfter >= 57) {
      report.check('CPU back to 1x, frames on time: the canvas steps back up', steppedUp,
        `${fps.toFixed(0)} fps at ${slowWidth} pixels wide; ${up ? up.text.replace(/^.*trace: /, '') : `no step up, ${fpsAfter.toFixed(0)} fps after 20 s`}`);
    } else {
      console.log(`(frames late at 1x, ${fps.toFixed(0)} then ${fpsAfter.toFixed(0)} fps at ${slowWidth} pixels wide: the step up is not checked)`);
    }
    const errors = log.errors();
    report.check('no script errors while the canvas changes size', errors.length === 0, errors.map((e) => e.text).join(' | '));
  } finally {
    await context.close();
  }
}

// A phone with a notch and a home bar: the game keeps inside the safe area.
// Then held sideways during play: the turn-your-phone card comes up over the
// paused game (the Go Title? dialog); upright again, NO goes on.
async function safeAreaAndSideways(browser, server, report) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const log = new PageLog(page);
  const finger = await Finger.on(page);
  const cdp = await context.newCDPSession(page);
  const insets = { top: 44, bottom: 34, left: 0, right: 0 };
  const emulated = await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets }).then(() => true, () => false);
  await page.goto(server.url + '?stage=1&seed=5&trace=1');
  await log.waitFor(/view entered MainGame/, 40000);
  if (emulated) {
    const box = await page.evaluate(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return [r.top, r.bottom]; });
    const window = log.find(/window: \d+x\d+ pixels/);
    report.check('the game keeps inside the safe area (44 px notch, 34 px home bar)',
      box[0] === insets.top && box[1] === 915 - insets.bottom && window && window.text.includes(`412x${915 - 44 - 34}`),
      `canvas from ${box[0]} to ${box[1]} CSS px; ${window ? window.text.replace(/.*info: /, '').replace(/,.*/, '') : 'no window line'}`);
  } else {
    console.log('(this chromium cannot emulate safe areas: not checked)');
  }
  await sleep(1000);
  const at = Date.now();
  await page.setViewportSize({ width: 915, height: 412 });
  const card = await page.locator('#turn').isVisible();
  const paused = await log.waitFor(/application paused/, 5000, at).catch(() => null);
  const dialog = await log.waitFor(/interrupted during play/, 5000, at).catch(() => null);
  if (shots) await page.screenshot({ path: path.join(shots, 'phone-915x412-sideways.png') });
  report.check('held sideways: the turn-your-phone card over the paused game', card && !!paused && !!dialog,
    `card ${card ? 'up' : 'not shown'}; ${[paused, dialog].map((l) => (l ? l.text.replace(/^\d+ [\d.]+ trace: /, '') : 'missing')).join('; ')}`);
  const backAt = Date.now();
  await page.setViewportSize(PHONE.viewport);
  const resumed = await log.waitFor(/application resumed/, 5000, backAt).catch(() => null);
  const gone = !(await page.locator('#turn').isVisible());
  await sleep(800);
  const noAt = Date.now();
  await finger.tap(0.685, 0.555 - (insets.top - insets.bottom) / 2 / 915); // NO, in the canvas between the insets
  const unpause = await log.waitFor(/message Unpause/, 5000, noAt).catch(() => null);
  report.check('upright again: the card goes, NO goes on with the run', !!resumed && gone && !!unpause && !log.find(/play starts/, at),
    `${resumed ? 'resumed' : 'not resumed'}, card ${gone ? 'gone' : 'still up'}, ${unpause ? 'unpaused' : 'not unpaused'}`);
  // The NO woke the sound; sideways again, it pauses with the game (the page
  // stays visible: only the game's pause stops it), and goes on upright.
  await sleep(500);
  const playing = await page.evaluate(audioState);
  const againAt = Date.now();
  await page.setViewportSize({ width: 915, height: 412 });
  await log.waitFor(/application paused/, 5000, againAt).catch(() => null);
  const covered = await page.evaluate(audioState);
  const uprightAt = Date.now();
  await page.setViewportSize(PHONE.viewport);
  await log.waitFor(/application resumed/, 5000, uprightAt).catch(() => null);
  let upright = await page.evaluate(audioState);
  for (let end = Date.now() + 2000; upright !== 'running' && Date.now() < end; await sleep(50)) upright = await page.evaluate(audioState);
  report.check('the sound pauses with the game under the card', playing === 'running' && covered === 'suspended' && upright === 'running',
    `${playing} -> sideways ${covered} -> upright ${upright}`);
  await context.close();
}

// Without IndexedDB the failure is logged and the title still comes up.
async function storageFailure(browser, server, report) {
  const context = await browser.newContext(PHONE);
  await context.addInitScript(() => {
    Object.defineProperty(window, 'indexedDB', { configurable: true, get: () => undefined });
  });
  const page = await context.newPage();
  const log = new PageLog(page);
  await page.goto(server.url + '?trace=1');
  const told = await log.waitFor(/storage could not be read/, 20000).catch(() => null);
  const title = await titleUp(log).then(() => true, () => false);
  report.check('no browser storage: logged, and the title comes up', !!told && title, told ? told.text : 'not logged');
  await context.close();
}

// A phone's pixel ratio: the canvas has a pixel for every device pixel.
async function pixelRatio(browser, server, report) {
  const context = await browser.newContext({ ...PHONE, deviceScaleFactor: 2.625 });
  const page = await context.newPage();
  const log = new PageLog(page);
  await page.goto(server.url);
  const window = await log.waitFor(/window: \d+x\d+ pixels/, 30000).catch(() => null);
  const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  report.check('the canvas is sharp at a 2.625 pixel ratio', size[0] === Math.floor(412 * 2.625) && size[1] === Math.floor(915 * 2.625),
    `canvas ${size[0]}x${size[1]}; ${window ? window.text.replace(/.*info: /, '') : 'no window line'}`);
  await context.close();
}

(async () => {
  const report = new Report();
  const browser = await launch();
  console.log(`chromium ${browser.version()}, site ${site}`);
  const only = arg('--only', '');
  const groups = [refusedOptions, storageFailure, pixelRatio, firstVisit, desktopAndHiddenTab, realHides, safeAreaAndSideways, slowPhone, renderScale, playAndKeepRecord]
    .filter((g) => !only || only.split(',').includes(g.name));
  for (const group of groups) {
    const server = await serve(site, port);
    const t0 = Date.now();
    try {
      await group(browser, server, report);
    } catch (e) {
      report.check(group.name, false, e.message);
    }
    console.log(`(${group.name}: ${((Date.now() - t0) / 1000).toFixed(1)} s)`);
    await server.stop().catch(() => {});
  }
  await browser.close();
  console.log(report.failed.length ? `FAILED: ${report.failed.join('; ')}` : 'ALL PASS');
  process.exit(report.failed.length ? 1 : 0);
})().catch((e) => {
  console.error('ERROR', e);
  process.exit(2);
});
