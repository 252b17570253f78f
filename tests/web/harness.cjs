// What the browser tests share: a static server for the built page, Debian's
// chromium in phone emulation, the page's console as a searchable log, and
// touch gestures sent the way a touch screen sends them (CDP touch events).
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { execFileSync } = require('child_process');
const { chromium } = require('playwright-core');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};

// Serves `dir` on 127.0.0.1:port (0: a free port) until stop(), as scripts/web-serve.py does: a
// file's precompressed copy (.br, .gz) to a browser that takes it, and a tag
// that lets the offline worker's second fetch of a file end in "not modified".
function serve(dir, port) {
  const sockets = new Set();
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(dir, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    const takes = String(req.headers['accept-encoding'] || '').split(',').map((e) => e.trim().split(';')[0]);
    let send = file;
    let coding = null;
    for (const [c, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
      if (takes.includes(c) && fs.existsSync(file + suffix)) {
        send = file + suffix;
        coding = c;
        break;
      }
    }
    const st = fs.statSync(send);
    const tag = `"${st.mtimeMs.toString(16)}-${st.size.toString(16)}${coding ? '-' + coding : ''}"`;
    const headers = { ETag: tag, Vary: 'Accept-Encoding', 'Cache-Control': 'no-cache' };
    if (String(req.headers['if-none-match'] || '').split(',').map((t) => t.trim()).includes(tag)) {
      res.writeHead(304, headers);
      res.end();
      return;
    }
    headers['Content-Type'] = TYPES[path.extname(file)] || 'application/octet-stream';
    headers['Content-Length'] = st.size;
    if (coding) headers['Content-Encoding'] = coding;
    res.writeHead(200, headers);
    fs.createReadStream(send).pipe(res);
  });
  server.on('connection', (s) => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`, // port 0: a free one
      stop: () => new Promise((done) => { for (const s of sockets) s.destroy(); server.close(done); }),
    }));
  });
}

// The command line's `--name value` options, and where the built page is.
function commandLine(argv, defaultPort) {
  const args = argv.slice(2);
  const arg = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
  };
  const root = path.resolve(__dirname, '..', '..');
  return {
    arg,
    site: path.resolve(arg('--site', path.join(root, 'build/web/site'))),
    port: Number(arg('--port', String(defaultPort))),
  };
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch (e) { /* next */ }
  }
  throw new Error('no chromium on PATH (scripts/web-deps.sh installs Debian\'s)');
}

const CHROMIUM_ARGS = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
  // As on a phone: sound waits for the player's first touch.
  '--autoplay-policy=document-user-activation-required'];

async function launch() {
  return chromium.launch({ executablePath: findChromium(), headless: true, args: CHROMIUM_ARGS });
}

// A portrait phone with a touch screen.
const PHONE = { viewport: { width: 412, height: 915 }, hasTouch: true, isMobile: true, deviceScaleFactor: 1 };

// The page's console lines, each with the wall time it arrived.
class PageLog {
  constructor(page) {
    this.lines = [];
    page.on('console', (m) => this.lines.push({ t: Date.now(), type: m.type(), text: m.text() }));
    page.on('pageerror', (e) => this.lines.push({ t: Date.now(), type: 'pageerror', text: e.message }));
  }

  find(pattern, since = 0) {
    return this.lines.find((l) => l.t >= since && pattern.test(l.text));
  }

  all(pattern, since = 0) {
    return this.lines.filter((l) => l.t >= since && pattern.test(l.text));
  }

  async waitFor(pattern, ms, since = 0) {
    const end = Date.now() + ms;
    for (;;) {
      const hit = this.find(pattern, since);
      if (hit) return hit;
      if (Date.now() > end) throw new Error(`no console line matching ${pattern} within ${ms} ms`);
      await sleep(50);
    }
  }

  errors() {
    return this.lines.filter((l) => l.type === 'pageerror');
  }
}

// Touch gestures at fractions of the viewport.
class Finger {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
  }

  static async on(page) {
    return new Finger(page, await page.context().newCDPSession(page));
  }

  point(fx, fy) {
    const v = this.page.viewportSize();
    return { x: v.width * fx, y: v.height * fy, id: 1, radiusX: 4, radiusY: 4, force: 1 };
  }

  async tap(fx, fy) {
    const p = this.point(fx, fy);
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [p] });
    await sleep(60);
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  // A quick straight swipe in `steps` moves over about `ms` milliseconds. Each
  // event waits for the page to take it (tens of milliseconds while a software
  // renderer is busy), and a flick must be over within 0.4 s of game time: few moves.
  async swipe(from, to, ms = 40, steps = 2) {
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [this.point(...from)] });
    for (let i = 1; i <= steps; i++) {
      await sleep(ms / steps);
      const f = i / steps;
      const p = this.point(from[0] + (to[0] - from[0]) * f, from[1] + (to[1] - from[1]) * f);
      await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [p] });
    }
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }
}

// Checks and figures, printed as they come.
class Report {
  constructor() {
    this.failed = [];
    this.figures = [];
  }

  check(name, ok, detail = '') {
    console.log(`${ok ? 'PASS' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
    if (!ok) this.failed.push(name);
    return ok;
  }

  figure(name, value) {
    console.log(`FIGURE ${name}: ${value}`);
    this.figures.push(`${name}: ${value}`);
  }
}

module.exports = { sleep, serve, commandLine, findChromium, CHROMIUM_ARGS, launch, PHONE, PageLog, Finger, Report };
