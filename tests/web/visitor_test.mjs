// The page as a visitor meets it, in a real browser with real input events:
// the start gate by mouse, keyboard and touch, the end gate, what the page
// says while it loads and when it cannot, the pointer, the icon and the sizes
// README.md gives.
//   node tests/web/visitor_test.mjs BUILD_WEB [CASE...]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

import {check, runCases, sleep, startShow, status} from './cases.mjs';

const [buildWeb, ...only] = process.argv.slice(2);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaryl-visitor-test-'));

const SHIFT = 8;
const context = 'Module.page.audioContext()';
const focused = 'document.activeElement && document.activeElement.id';
const fullscreenBox = 'document.getElementById("fullscreen").checked';

// What a load failure shows: one line naming `cause`, and nothing else.
async function saysOnly(browser, cause) {
  const seen = await browser.waitFor(`document.body.className === "error" &&
    document.getElementById("message").checkVisibility() && document.getElementById("message").textContent`, 20000);
  check(seen.toLowerCase().includes(cause.toLowerCase()) && !seen.includes('\n'), `the page says "${seen}", not "${cause}"`);
  check(!await browser.evaluate('document.getElementById("gate").checkVisibility()'), 'the gate shows beside the failure');
}

const cases = {
  // Without the test-only autoplay flag, as for a visitor. Shift or Control
  // alone is no gesture that lets a page start sound: the gate stays. Tab
  // reaches the start button and the full-screen box, Space ticks and unticks
  // the box, Enter on the button starts the show in full screen with the
  // sound running. Over it the pointer hides until it moves. A context that
  // stops is woken by the next key; one the show's pause holds is not.
  gate: {
    launch: {autoplay: false},
    async run(browser, url) {
      await browser.goto(url);
      await browser.waitFor('document.body.className === "gate"', 20000);
      await browser.key('Shift', 'ShiftLeft', 16, {modifiers: SHIFT});
      await browser.key('Control', 'ControlLeft', 17, {modifiers: 2});
      await browser.key('Alt', 'AltLeft', 18, {modifiers: 1});
      await sleep(500);
      check(await browser.evaluate('document.body.className') === 'gate', 'a modifier key alone passed the gate');
      const {nodes} = await browser.page('Accessibility.getFullAXTree');
      check(nodes.some((n) => n.role && n.role.value === 'button' && n.name && /start/.test(n.name.value)),
            'no start button in the accessibility tree');

      await browser.key('Tab', 'Tab', 9);
      check(await browser.evaluate(focused) === 'start', `Tab focused "${await browser.evaluate(focused)}"`);
      await browser.key('Tab', 'Tab', 9);
      check(await browser.evaluate(focused) === 'fullscreen', `the second Tab focused "${await browser.evaluate(focused)}"`);
      for (const ticked of [true, false, true]) {
        await browser.key(' ', 'Space', 32);
        check(await browser.evaluate(fullscreenBox) === ticked, `Space on the box did not make it ${ticked}`);
      }
      check(await browser.evaluate('document.body.className') === 'gate', 'a key on the box started the show');
      await browser.key('Tab', 'Tab', 9, {modifiers: SHIFT});
      check(await browser.evaluate(focused) === 'start', `Shift+Tab focused "${await browser.evaluate(focused)}"`);
      await browser.key('Enter', 'Enter', 13);
      await browser.waitFor('Module._web_running() && Module._web_sound_bytes() > 0', 20000);
      check(await browser.evaluate(`${context}.state`) === 'running', 'the sound did not start');
      await browser.waitFor('document.fullscreenElement', 5000);

      const cursor = 'getComputedStyle(document.getElementById("stage")).cursor';
      await browser.waitFor(`${cursor} === "none"`, 5000);
      await browser.mouseMove(100, 100);
      await browser.mouseMove(130, 120);
      check(await browser.evaluate(cursor) !== 'none', 'a move did not show the pointer');
      await browser.waitFor(`${cursor} === "none"`, 5000);   // still again: hidden again

      await browser.evaluate(`${context}.suspend().then(() => true)`);
      await browser.key('a', 'KeyA', 65);
      await browser.waitFor(`${context}.state === "running"`, 5000);
      await browser.key(' ', 'Space', 32);   // the viewer's pause holds the sound
      await browser.waitFor(`Module._web_show_paused() === 1 && ${context}.state === "suspended"`, 5000);
      await browser.key('a', 'KeyA', 65);
      await sleep(500);
      check(await browser.evaluate(`${context}.state`) === 'suspended', 'a key woke the sound of a paused show');
      await browser.key(' ', 'Space', 32);
      await browser.waitFor(`Module._web_show_paused() === 0 && ${context}.state === "running"`, 5000);

      // Out of full screen and out of the show: the box keeps its tick.
      await browser.evaluate('document.exitFullscreen().then(() => true)');
      await browser.key('Escape', 'Escape', 27);
      await browser.waitFor('document.body.className === "gate"', 5000);
      check(await browser.evaluate(fullscreenBox), '"play again" is no longer full screen');
    },
  },

  // The gate's choice of the picture: the show as made unless the query says
  // otherwise; Tab reaches it after the full-screen box, and its keys are its
  // own (they do not start the show). 640x480 chosen there is the canvas'
  // size, drawn smoothly to the page.
  renderChoice: {
    launch: {autoplay: false},
    async run(browser, url) {
      const choice = 'document.getElementById("render").value';
      const canvas = 'document.getElementById("picture")';
      await browser.goto(`${url}?render=960x720`);
      await browser.waitFor('document.body.className === "gate"', 20000);
      check(await browser.evaluate(choice) === '960x720', `?render=960x720 chose "${await browser.evaluate(choice)}"`);
      await browser.goto(`${url}?render=480x360`);   // a size the list does not have
      await browser.waitFor('document.body.className === "gate"', 20000);
      check(await browser.evaluate(choice) === '480x360', `?render=480x360 chose "${await browser.evaluate(choice)}"`);

      await browser.goto(url);
      await browser.waitFor('document.body.className === "gate"', 20000);
      check(await browser.evaluate(choice) === '320x240', `the gate chose "${await browser.evaluate(choice)}"`);
      for (let i = 0; i < 3; ++i) await browser.key('Tab', 'Tab', 9);
      check(await browser.evaluate(focused) === 'render', `the third Tab focused "${await browser.evaluate(focused)}"`);
      await browser.key('ArrowDown', 'ArrowDown', 40);
      await browser.key('ArrowDown', 'ArrowDown', 40);
      check(await browser.evaluate(choice) === '640x480', `two Down keys chose "${await browser.evaluate(choice)}"`);
      await sleep(300);
      check(await browser.evaluate('document.body.className') === 'gate', 'a key on the choice started the show');
      await browser.key('Tab', 'Tab', 9, {modifiers: SHIFT});
      await browser.key('Tab', 'Tab', 9, {modifiers: SHIFT});
      await browser.key('Enter', 'Enter', 13);
      await browser.waitFor('Module._web_running() && Module._web_show_time() > 500', 20000);
      const drawn = await browser.evaluate(`JSON.stringify([${canvas}.width, ${canvas}.height,
        getComputedStyle(${canvas}).imageRendering])`);
      check(drawn === '[640,480,"auto"]', `640x480 shows a canvas of [width, height, rendering] ${drawn}`);
      await browser.key('Escape', 'Escape', 27);
      await browser.waitFor('document.body.className === "gate"', 5000);
      check(await browser.evaluate(choice) === '640x480', 'the end gate forgot the choice');
    },
  },

  // Native: during loading the page times its heaviest frames and draws the
  // show at the largest size that fits the picture's rectangle and that it
  // draws in time; it says which on the console.
  async renderNative(browser, url) {
    await startShow(browser, `${url}?render=native`);
    await browser.waitFor('Module._web_show_time() > 500', 20000);
    const seen = JSON.parse(await browser.evaluate(`JSON.stringify({rect: Module.page.pictureRect(),
      canvas: [document.getElementById("picture").width, document.getElementById("picture").height],
      size: [Module._web_render_width(), Module._web_render_height()]})`));
    const [w, h] = seen.canvas;
    check(w === seen.size[0] && h === seen.size[1], `the canvas is ${w}x${h}, the show ${seen.size.join('x')}`);
    check(w % 160 === 0 && h === w / 4 * 3 && w >= 320 && (w === 320 || (w <= seen.rect[0] && h <= seen.rect[1])),
          `native chose ${w}x${h} for a picture of ${seen.rect.join('x')}`);
    const line = browser.console.find((c) => c.startsWith('native: '));
    check(line && line.startsWith(`native: ${w}x${h}`), `the console says "${line}"`);
  },

  // Page Down pressed 20 times runs past the end (there are ten segments):
  // the presses until then a frame apart, so that each is taken by a frame of
  // its own, the rest at once, as keys pressed on in a hurry. They, and a key
  // held down, do not start the show again; after the pause a key does.
  async endGate(browser, url) {
    const twoFrames = 'new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))';
    const atGate = 'document.body.className === "gate"';
    await startShow(browser, url);
    let press = 0;
    while (press < 20 && !await browser.evaluate(atGate)) {
      await browser.key('PageDown', 'PageDown', 34);
      ++press;
      await browser.evaluate(twoFrames);
    }
    check(press < 20 && await browser.evaluate(atGate), `${press} presses did not end the show`);
    const ended = press;
    while (press < 20) {
      await browser.key('PageDown', 'PageDown', 34);
      ++press;
    }
    await browser.evaluate(twoFrames);
    check(await browser.evaluate(atGate) && !(await browser.evaluate(status)).running,
          `the ${20 - ended} presses after the end started the show again`);
    await sleep(1000);
    await browser.key('PageDown', 'PageDown', 34, {autoRepeat: true});
    await sleep(300);
    check(!(await browser.evaluate(status)).running, 'a key held down started the show again');
    await browser.key('a', 'KeyA', 65);
    await browser.waitFor('Module._web_running()', 5000);
  },

  // A slow .wasm: "loading…" meanwhile, and a click made then starts the show
  // when the files are in.
  loading: {
    serve: {slow: {'/tessaryl.wasm': 3000}},
    async run(browser, url) {
      await browser.goto(url);
      const prompt = await browser.evaluate(`document.getElementById("gate").checkVisibility() &&
                                             document.getElementById("prompt").textContent`);
      check(prompt === 'loading\u2026', `while the files arrive the page shows "${prompt}"`);
      await browser.click(40, 40);
      await browser.waitFor('window.Module && Module._web_running && Module._web_running()', 20000);
    },
  },

  missingWasm: {
    serve: {missing: ['/tessaryl.wasm']},
    async run(browser, url) {
      await browser.goto(url);
      await saysOnly(browser, 'could not load tessaryl.wasm');
    },
  },

  missingScript: {
    serve: {missing: ['/tessaryl.js']},
    async run(browser, url) {
      await browser.goto(url);
      await saysOnly(browser, 'could not load tessaryl.js');
    },
  },

  // A server that answers every path, with its own page where a file is
  // missing.
  scriptNotFound: {
    serve: {pages: {'/tessaryl.js': '<!doctype html><title>Not found</title><p>Not found'}},
    async run(browser, url) {
      await browser.goto(url);
      await saysOnly(browser, 'could not load tessaryl.js');
    },
  },

  wasmNotFound: {
    serve: {pages: {'/tessaryl.wasm': '<!doctype html><title>Not found</title><p>Not found'}},
    async run(browser, url) {
      await browser.goto(url);
      await saysOnly(browser, 'could not load tessaryl.wasm');
    },
  },

  async fromFile(browser) {
    await browser.goto(pathToFileURL(path.resolve(buildWeb, 'index.html')).href);
    await saysOnly(browser, 'open the page through a web server');
  },

  // These flags take WebAssembly SIMD from chromium.
  withoutSimd: {
    launch: {flags: ['--js-flags=--no-enable-sse4-1 --no-wasm-simd-ssse3-codegen']},
    async run(browser, url) {
      await browser.goto(url);
      await saysOnly(browser, 'needs WebAssembly SIMD (Chrome 91, Firefox 89, Safari 16.4 or later)');
    },
  },

  async withoutScript(browser, url) {
    await browser.page('Emulation.setScriptExecutionDisabled', {value: true});
    await browser.goto(url);
    const text = await browser.evaluate('document.body.innerText.trim()');
    check(/needs JavaScript/.test(text) && !text.includes('\n'), `without JavaScript the page shows "${text}"`);
  },

  // A phone held upright: the whole title on the screen, and a tap starts.
  phone: {
    launch: {autoplay: false},
    async run(browser, url) {
      await browser.emulatePhone(390, 844);
      await browser.goto(url);
      await browser.waitFor('document.body.className === "gate"', 20000);
      const box = await browser.evaluate(`JSON.stringify({width: innerWidth,
        title: document.querySelector("h1").getBoundingClientRect(),
        overflow: document.querySelector("h1").scrollWidth - document.querySelector("h1").clientWidth})`);
      const {width, title, overflow} = JSON.parse(box);
      check(width === 390 && title.left >= 0 && title.right <= width && overflow <= 0, `the title: ${box}`);
      await browser.tap(195, 150);
      await browser.waitFor('Module._web_running() && Module._web_sound_bytes() > 0', 20000);
      check(await browser.evaluate(`${context}.state`) === 'running', 'the tap did not start the sound');
    },
  },

  // Every file the page asks for is there: its icon too.
  async icon(browser, url, server) {
    await startShow(browser, url);
    await sleep(500);
    const missing = server.requests.filter(([, code]) => code !== 200);
    check(!missing.length, `answered 404: ${missing.map(([name]) => name).join(', ')}`);
    check(server.requests.some(([name]) => name === '/favicon.png'), 'the icon was not asked for');
  },

  // README.md gives the files' sizes in kB, rounded: each within 5 % (or 2 kB)
  // of what the build made, so that a README left behind by a change shows;
  // and the three files the page is made of keep within 1 MB.
  async sizes() {
    const readme = fs.readFileSync(new URL('../../README.md', import.meta.url), 'utf8');
    const said = readme.match(/about (\d+)\s+kB\s+uncompressed\s+\(index\.html\s+(\d+)\s+kB,\s+tessaryl\.js\s+(\d+)\s+kB,\s+tessaryl\.wasm\s+(\d+)\s+kB/);
    check(said, 'README.md does not give the page\'s sizes');
    const files = ['index.html', 'tessaryl.js', 'tessaryl.wasm'].map((name) => fs.statSync(path.join(buildWeb, name)).size);
    const all = fs.readdirSync(buildWeb).filter((name) => /^(index\.html|tessaryl\.(js|wasm)|favicon\.png)$/.test(name))
      .reduce((n, name) => n + fs.statSync(path.join(buildWeb, name)).size, 0);
    // The page's limit: its three files at most 1 MB in all.
    const three = files.reduce((n, bytes) => n + bytes, 0);
    check(three <= 1000000, `index.html, tessaryl.js and tessaryl.wasm weigh ${three} bytes, over 1 MB`);
    [all, ...files].forEach((bytes, i) => {
      const kb = Number(said[i + 1]);
      check(Math.abs(bytes / 1000 - kb) <= Math.max(2, 0.05 * kb), `README says ${kb} kB for ${bytes} bytes`);
    });
  },
};

const failed = await runCases(cases, buildWeb, only, scratch);
if (!failed) fs.rmSync(scratch, {recursive: true, force: true});
process.exit(failed ? 1 : 0);
