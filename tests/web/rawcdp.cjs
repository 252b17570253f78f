// Chromium driven over its own DevTools protocol, with no automation library
// attached to the page. Playwright keeps every page it drives focused and
// visible (focus emulation), so a tab put behind another or a minimised
// window still runs its frames there; a page opened here hides for real: it
// gets no frames at all while hidden, as on a phone, and its visibility
// events arrive when it comes back.
//
// A RawPage offers what PageLog and Finger use of a Playwright page.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const { ws: WebSocket } = require('playwright-core/lib/utilsBundle');
const { sleep, findChromium, CHROMIUM_ARGS } = require('./harness.cjs');

class RawBrowser {
  static async launch() {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-raw-chromium-'));
    const args = ['--headless', '--remote-debugging-port=0', `--user-data-dir=${profile}`,
      '--no-first-run', '--no-default-browser-check', ...CHROMIUM_ARGS, 'about:blank'];
    if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
    const proc = spawn(findChromium(), args, { stdio: 'ignore' });
    const portFile = path.join(profile, 'DevToolsActivePort');
    let lines = null;
    for (let end = Date.now() + 20000; !lines; await sleep(100)) {
      if (fs.existsSync(portFile)) lines = fs.readFileSync(portFile, 'utf8').split('\n');
      if (Date.now() > end) {
        proc.kill();
        throw new Error('chromium did not open its debugging port');
      }
    }
    const socket = new WebSocket(`ws://127.0.0.1:${lines[0]}${lines[1]}`, { perMessageDeflate: false });
    await new Promise((resolve, reject) => { socket.once('open', resolve); socket.once('error', reject); });
    return new RawBrowser(proc, profile, socket);
  }

  constructor(proc, profile, socket) {
    this.proc = proc;
    this.profile = profile;
    this.socket = socket;
    this.nextId = 0;
    this.waiting = new Map();
    this.listeners = new Set();
    socket.on('message', (data) => {
      const m = JSON.parse(data);
      if (m.id !== undefined && this.waiting.has(m.id)) {
        const { resolve, reject, method } = this.waiting.get(m.id);
        this.waiting.delete(m.id);
        if (m.error) reject(new Error(`${method}: ${m.error.message}`));
        else resolve(m.result);
      } else {
        for (const l of this.listeners) l(m);
      }
    });
  }

  send(method, params = {}, sessionId = undefined) {
    const id = ++this.nextId;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject, method });
      this.socket.send(JSON.stringify({ id, method, params, sessionId }));
    });
  }

  // A tab in the browser's one window, with the screen of a Playwright context's
  // options ({ viewport: { width, height }, deviceScaleFactor, isMobile, hasTouch }).
  async newPage(options) {
    const viewport = { ...options, ...options.viewport };
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new RawPage(this, targetId, sessionId, viewport);
    await page.cdp.send('Runtime.enable');
    await page.cdp.send('Page.enable');
    await page.cdp.send('Emulation.setDeviceMetricsOverride', {
      width: viewport.width, height: viewport.height,
      deviceScaleFactor: viewport.deviceScaleFactor || 1, mobile: !!viewport.isMobile,
    });
    if (viewport.hasTouch) await page.cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    return page;
  }

  async close() {
    try {
      await this.send('Browser.close');
    } catch (e) { /* already gone */ }
    this.socket.close();
    await new Promise((resolve) => {
      if (this.proc.exitCode !== null) resolve();
      else {
        const t = setTimeout(() => { this.proc.kill('SIGKILL'); resolve(); }, 5000);
        this.proc.once('exit', () => { clearTimeout(t); resolve(); });
      }
    });
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

class RawPage {
  constructor(browser, targetId, sessionId, viewport) {
    this.browser = browser;
    this.targetId = targetId;
    this.viewport = viewport;
    this.cdp = { send: (method, params = {}) => browser.send(method, params, sessionId) };
    this.handlers = { console: [], pageerror: [] };
    browser.listeners.add((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === 'Runtime.consoleAPICalled') {
        const text = m.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' ');
        const type = m.params.type;
        for (const h of this.handlers.console) h({ type: () => type, text: () => text });
      } else if (m.method === 'Runtime.exceptionThrown') {
        const d = m.params.exceptionDetails;
        const message = (d.exception && d.exception.description) || d.text;
        for (const h of this.handlers.pageerror) h({ message });
      }
    });
  }

  on(event, handler) {
    this.handlers[event].push(handler);
  }

  viewportSize() {
    return { width: this.viewport.width, height: this.viewport.height };
  }

  async goto(url) {
    await this.cdp.send('Page.navigate', { url });
  }

  // The value of an expression (a function is called with `arg`).
  async evaluate(fn, arg) {
    const expression = typeof fn === 'function' ? `(${fn})(${JSON.stringify(arg)})` : fn;
    const r = await this.cdp.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(`in the page: ${r.exceptionDetails.text}`);
    return r.result.value;
  }

  async screenshot(file) {
    const { data } = await this.cdp.send('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
  }

  // Another tab in front of this one while `during` runs, then this one in front again.
  async behindAnotherTab(during) {
    const { targetId } = await this.browser.send('Target.createTarget', { url: 'about:blank' });
    await during();
    await this.browser.send('Target.activateTarget', { targetId: this.targetId });
    await this.browser.send('Target.closeTarget', { targetId });
  }

  // The browser's window minimised while `during` runs, then restored.
  async minimised(during) {
    const { windowId } = await this.browser.send('Browser.getWindowForTarget', { targetId: this.targetId });
    await this.browser.send('Browser.setWindowBounds', { windowId, bounds: { windowState: 'minimized' } });
    await during();
    await this.browser.send('Browser.setWindowBounds', { windowId, bounds: { windowState: 'normal' } });
  }
}

module.exports = { RawBrowser };
