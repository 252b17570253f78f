// Phone screenshots of the web build: the title, play in the middle of a jump
// up and of a jump down, and the clear view, at the screen sizes of common
// phones (CSS pixels), and a phone held sideways. Prints, for each size, the
// smallest tap target in CSS pixels as the UI's layout gives it.
//
// usage: node phone-shots.cjs --out DIR [--site DIR] [--port N]
'use strict';
const path = require('path');
const { sleep, serve, commandLine, launch, PageLog, Finger } = require('./harness.cjs');

const { arg, site, port } = commandLine(process.argv, 8092);
const out = arg('--out', '');
if (!out) {
  console.error('usage: node phone-shots.cjs --out DIR [--site DIR] [--port N]');
  process.exit(2);
}

// [name, width, height, pixel ratio]
const SIZES = [['360x800', 360, 800, 1], ['390x844', 390, 844, 1], ['412x915', 412, 915, 1], ['1080x2400', 411, 914, 2.625]];
// The UI is laid out for 540 x 960 units and shrunk to fit the screen; its
// smallest tap targets are 68 units tall (SOUND, GHOST), the others 70 to 106.
const SMALLEST_UNITS = 68;
const cssOfUnits = (w, h, units) => units * Math.min(w / 540, h / 960);

async function shotsAt(browser, server, dpr, sizes) {
  const context = await browser.newContext({ viewport: { width: sizes[0][1], height: sizes[0][2] }, hasTouch: true, isMobile: true, deviceScaleFactor: dpr });
  const page = await context.newPage();
  const log = new PageLog(page);
  const finger = await Finger.on(page);
  const shot = (name, what) => page.screenshot({ path: path.join(out, `phone-${name}-${what}.png`) });
  await page.goto(server.url + '?trace=1&seed=5');
  await log.waitFor(/message TitleTransitionFinish/, 40000);
  for (const [name, w, h] of sizes) {
    await page.setViewportSize({ width: w, height: h });
    await sleep(900);
    await shot(name, 'title');
    console.log(`${name}: smallest tap target ${cssOfUnits(w, h, SMALLEST_UNITS).toFixed(1)} CSS px tall`);
  }
  const tapAt = Date.now();
  await finger.tap(0.5, 0.712); // START
  await log.waitFor(/view entered MainGame/, 40000, tapAt);
  for (const [name, w, h] of sizes) {
    await page.setViewportSize({ width: w, height: h });
    for (const [what, from, to] of [['jump-up', [0.5, 0.62], [0.5, 0.44]], ['jump-down', [0.5, 0.44], [0.5, 0.62]]]) {
      await sleep(900);
      const at = Date.now();
      await finger.swipe(from, to);
      const jump = await log.waitFor(/jump from slot/, 3000, at).catch(() => null);
      await sleep(180);
      await shot(name, what);
      if (!jump) console.log(`${name} ${what}: no jump (knocked off?)`);
      await log.waitFor(/landed on slot/, 4000, at).catch(() => null);
    }
  }
  return { context, page, log, shot };
}

(async () => {
  const browser = await launch();
  const server = await serve(site, port);
  try {
    const sharp = await shotsAt(browser, server, 2.625, SIZES.filter((s) => s[3] !== 1));
    await sharp.context.close();
    const { context, page, log, shot } = await shotsAt(browser, server, 1, SIZES.filter((s) => s[3] === 1));
    const clear = await log.waitFor(/view entered Clear/, 150000).catch(() => null);
    if (clear) {
      await sleep(2500);
      for (const [name, w, h] of SIZES.filter((s) => s[3] === 1)) {
        await page.setViewportSize({ width: w, height: h });
        await sleep(900);
        await shot(name, 'clear');
      }
    } else {
      console.log('the stage was not cleared: no clear-view shots');
    }
    await page.setViewportSize({ width: 915, height: 412 });
    await sleep(900);
    await shot('915x412', 'sideways');
    await context.close();
  } finally {
    await browser.close();
    await server.stop();
  }
})().catch((e) => {
  console.error('ERROR', e);
  process.exit(2);
});
