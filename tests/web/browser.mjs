// A headless chromium for one test, driven over the DevTools protocol, and a
// static server
// for build-web/ on a free port. Each browser gets a port of its own (chromium
// picks it: --remote-debugging-port=0) and its own profile directory.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

import {connectWebSocket} from './websocket.mjs';

const TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};

// Serves `root` on 127.0.0.1; resolves to {url, close, requests}. A server
// that serves badly: `missing` names paths answered 404, `slow` maps paths
// to milliseconds of wait before the answer, `pages` maps paths to an HTML
// text answered in their place (200). `requests` lists every [path, status]
// answered.
export function serve(root, {missing = [], slow = {}, pages = {}} = {}) {
  const requests = [];
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(root, name === '/' ? 'index.html' : path.normalize(name));
    const answer = () => {
      if (missing.includes(name) || !file.startsWith(root) || !fs.existsSync(file) ||
          fs.statSync(file).isDirectory()) {
        requests.push([name, 404]);
        response.writeHead(404).end();
        return;
      }
      requests.push([name, 200]);
      if (name in pages) {
        response.writeHead(200, {'Content-Type': 'text/html'}).end(pages[name]);
        return;
      }
      response.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream'});
      fs.createReadStream(file).pipe(response);
    };
    if (slow[name]) setTimeout(answer, slow[name]);
    else answer();
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      requests,
      close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
    }));
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export class Browser {
  // `autoplay` false: Web Audio starts only from a real gesture, as for a
  // visitor. `flags`: more chromium flags.
  static async launch({width = 800, height = 600, autoplay = true, flags = []} = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaryl-chromium-'));
    const args = [
      '--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      // Test-only: Web Audio may start without a click (the show test still
      // clicks through the gate), and root (CI) has no sandbox.
      ...(autoplay ? ['--autoplay-policy=no-user-gesture-required'] : []), ...flags,
      ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
      `--user-data-dir=${profile}`, '--remote-debugging-port=0',
      `--window-size=${width},${height}`, '--force-device-scale-factor=1', 'about:blank',
    ];
    const child = spawn('/usr/bin/chromium', args, {stdio: ['ignore', 'ignore', 'pipe']});
    let log = '';
    child.stderr.on('data', (d) => { log += d; });
    const portFile = path.join(profile, 'DevToolsActivePort');
    for (let i = 0; !fs.existsSync(portFile) || fs.readFileSync(portFile, 'utf8').split('\n').length < 2; ++i) {
      if (i > 300 || child.exitCode !== null) throw new Error(`chromium did not start:\n${log}`);
      await sleep(50);
    }
    const [port, browserPath] = fs.readFileSync(portFile, 'utf8').split('\n');
    const browser = new Browser(child, profile);
    await browser.connect(`ws://127.0.0.1:${port}${browserPath}`);
    const {targetInfos} = await browser.send('Target.getTargets');
    const page = targetInfos.find((t) => t.type === 'page');
    const {sessionId} = await browser.send('Target.attachToTarget', {targetId: page.targetId, flatten: true});
    browser.session = sessionId;
    browser.targetId = page.targetId;
    await browser.page('Page.enable');
    await browser.page('Runtime.enable');
    await browser.page('Log.enable');
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.next = 1;
    this.waiting = new Map();
    this.console = [];
    this.log = [];
  }

  async connect(url) {
    this.socket = await connectWebSocket(url);
    this.socket.onmessage = (data) => {
      const message = JSON.parse(data);
      if (message.id && this.waiting.has(message.id)) {
        const {resolve, reject} = this.waiting.get(message.id);
        this.waiting.delete(message.id);
        if (message.error) reject(new Error(JSON.stringify(message.error)));
        else resolve(message.result);
      } else if (message.method === 'Runtime.consoleAPICalled') {
        this.console.push(message.params.args.map((a) => a.value).join(' '));
      } else if (message.method === 'Log.entryAdded') {
        this.log.push(message.params.entry.text);   // the browser's own: deprecations, errors
      }
    };
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.next++;
    this.socket.send(JSON.stringify({id, method, params, sessionId}));
    return new Promise((resolve, reject) => this.waiting.set(id, {resolve, reject}));
  }
  page(method, params = {}) { return this.send(method, params, this.session); }

  async evaluate(expression) {
    const r = await this.page('Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true});
    if (r.exceptionDetails) throw new Error(`${expression}: ${JSON.stringify(r.exceptionDetails)}`);
    return r.result.value;
  }

  async goto(url) {
    await this.page('Page.navigate', {url});
    await this.waitFor('document.readyState === "complete"', 20000);
  }

  // Polls `expression` until it is truthy; returns its value.
  async waitFor(expression, timeoutMs) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const value = await this.evaluate(expression).catch(() => undefined);
      if (value) return value;
      if (Date.now() > end) throw new Error(`timed out after ${timeoutMs} ms waiting for ${expression}`);
      await sleep(50);
    }
  }

  // What the page shows; with `clip` ({x, y, width, height} in CSS pixels)
  // that part of it, also where it reaches past the window.
  async screenshot(clip = undefined) {
    const options = clip ? {clip: {...clip, scale: 1}, captureBeyondViewport: true} : {};
    const {data} = await this.page('Page.captureScreenshot', {format: 'png', ...options});
    return Buffer.from(data, 'base64');
  }

  // `modifiers`: 1 Alt, 2 Control, 4 Meta, 8 Shift. `autoRepeat`: a key held.
  async key(key, code, keyCode, {modifiers = 0, autoRepeat = false} = {}) {
    // A printable key and Enter type text too (Enter presses a focused button).
    const text = key.length === 1 ? key : key === 'Enter' ? '\r' : undefined;
    const common = {key, code, windowsVirtualKeyCode: keyCode, modifiers};
    await this.page('Input.dispatchKeyEvent', {type: 'keyDown', ...common, autoRepeat, text});
    await this.page('Input.dispatchKeyEvent', {type: 'keyUp', ...common});
  }

  async click(x, y) {
    for (const type of ['mousePressed', 'mouseReleased'])
      await this.page('Input.dispatchMouseEvent', {type, x, y, button: 'left', clickCount: 1});
  }

  async mouseMove(x, y) {
    await this.page('Input.dispatchMouseEvent', {type: 'mouseMoved', x, y});
  }

  async tap(x, y) {
    await this.page('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y}]});
    await this.page('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  }

  // The page as on a phone of `width` x `height` CSS pixels, with touch.
  async emulatePhone(width, height) {
    await this.page('Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor: 1, mobile: true});
    await this.page('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 1});
  }

  async setWindowState(windowState) {
    const {windowId} = await this.send('Browser.getWindowForTarget', {targetId: this.targetId});
    await this.send('Browser.setWindowBounds', {windowId, bounds: {windowState}});
  }

  async close() {
    try { await this.send('Browser.close'); } catch (e) { /* already gone */ }
    await Promise.race([new Promise((r) => this.child.once('exit', r)), sleep(3000)]);
    this.socket.close();
    if (this.child.exitCode === null) this.child.kill('SIGKILL');
    fs.rmSync(this.profile, {recursive: true, force: true});
  }
}
