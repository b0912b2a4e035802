// The page in a real browser against the native program.
//   node tests/web/page_test.mjs TESSARYL BUILD_WEB [CASE...]
// TESSARYL is the native program (for --frame and --song-wav), BUILD_WEB the
// directory scripts/build-web fills. Each case runs its own chromium.
import {execFileSync} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {BYTES_PER_SECOND, check, runCases, sleep, startShow, status} from './cases.mjs';
import {frameHash, readGoldens} from './goldens.mjs';
import {crop, decodePng} from './png.mjs';

const [native, buildWeb, ...only] = process.argv.slice(2);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaryl-page-test-'));

// `render`: a size WxH for --render, or none (the show as made).
function nativeFrame(ms, fps, render = '') {
  const file = path.join(scratch, `frame-${ms}-${fps}${render && '-' + render}.png`);
  execFileSync(native, ['--frame', String(ms), '--fps', String(fps), '--out', file,
                        ...(render ? ['--render', render] : [])]);
  return decodePng(fs.readFileSync(file)).rgb;
}

// ?frame=MS&fps=N&render=WxH as the page shows it: its W x H pixels, one
// pixel of the frame on one of the screen (the browser's scale factor is 1).
async function pageFrame(browser, url, ms, fps, render) {
  await browser.goto(`${url}?frame=${ms}&fps=${fps}&render=${render}`);
  await browser.waitFor(`document.title === "frame ${ms}"`, 120000);
  const [width, height] = render.split('x').map(Number);
  const shot = decodePng(await browser.screenshot({x: 0, y: 0, width, height}));
  check(shot.width === width && shot.height === height, `a screenshot of ${shot.width}x${shot.height} for ${render}`);
  return shot.rgb;
}

// The golden frames that run here as well as under node: the title sphere
// and a credit at 1440x1080, the greetings at 640x480 (some 600 frames in
// all, about 10 s). Every other golden runs under node only
// (tests/render_size_golden_test.cpp, about 20 s there): a frame late in the
// show replays every one before it.
const PAGE_GOLDENS = [['1440x1080', 6000], ['1440x1080', 32750], ['640x480', 112750]];

// SHA-256 of the first `bytes` bytes of the data chunk of --song-wav.
function nativeSongDigest(seconds, bytes = seconds * BYTES_PER_SECOND) {
  const file = path.join(scratch, `song-${seconds}.wav`);
  execFileSync(native, ['--song-wav', file, '--seconds', String(seconds)]);
  const wav = fs.readFileSync(file);
  check(wav.toString('latin1', 36, 40) === 'data', 'the WAV has its data chunk at byte 36');
  return crypto.createHash('sha256').update(wav.subarray(44, 44 + bytes)).digest('hex');
}

// The one line tessaryl writes on stderr when it refuses `args`.
function nativeRefusal(args) {
  try {
    execFileSync(native, args, {stdio: ['ignore', 'ignore', 'pipe']});
  } catch (error) {
    return error.stderr.toString().trim();
  }
  throw new Error(`tessaryl ${args.join(' ')} did not refuse`);
}

// The text of a line of the page (#status or #message) as it is shown: ""
// when hidden.
const lineOnPage = (id) => `((e) => e.checkVisibility() ? e.textContent : "")(document.getElementById("${id}"))`;

// The page's own record of what it handed to Web Audio, and its digest.
const RECORDED = 'Module.page.record.reduce((n, b) => n + b.byteLength, 0)';
async function recordedDigest(browser, bytes) {
  return browser.evaluate(`(async () => {
    const all = new Uint8Array(${RECORDED});
    let at = 0;
    for (const b of Module.page.record) { all.set(new Uint8Array(b.buffer, b.byteOffset, b.byteLength), at); at += b.byteLength; }
    const digest = await crypto.subtle.digest('SHA-256', all.subarray(0, ${bytes}));
    return Array.from(new Uint8Array(digest), (x) => x.toString(16).padStart(2, '0')).join('');
  })()`);
}

const cases = {
  // One time in every segment of the show (mostly at 10 fps, so that the
  // frames before it are few), and one at the default 60 fps.
  async frames(browser, url) {
    const times = [[4000, 10], [20000, 10], [31000, 10], [36000, 10], [41500, 10], [46000, 10],
                   [51000, 10], [66000, 10], [100000, 10], [150000, 10], [30500, 60]];
    for (const [ms, fps] of times) {
      await browser.goto(`${url}?frame=${ms}` + (fps === 60 ? '' : `&fps=${fps}`));
      await browser.waitFor(`document.title === "frame ${ms}"`, 60000);
      const shot = decodePng(await browser.screenshot());
      check(shot.width >= 320 && shot.height >= 240, `screenshot of ${shot.width}x${shot.height}`);
      const expected = nativeFrame(ms, fps);
      check(crop(shot, 320, 240).equals(expected), `frame ${ms} at ${fps} fps differs from --frame`);
    }
  },

  // Frames at render sizes: the goldens of PAGE_GOLDENS, and one at 60 fps
  // (31 frames at 1440x1080) against tessaryl --frame --render itself.
  async renderFrames(browser, url) {
    const {fps, frames} = readGoldens();
    for (const [render, ms] of PAGE_GOLDENS) {
      const hash = frameHash(await pageFrame(browser, url, ms, fps, render));
      check(hash === frames.get(`${render} ${ms}`), `?frame=${ms}&fps=${fps}&render=${render}: hash ${hash}`);
    }
    const shown = await pageFrame(browser, url, 500, 60, '1440x1080');
    check(shown.equals(nativeFrame(500, 60, '1440x1080')),
          '?frame=500&render=1440x1080 differs from --frame 500 --render 1440x1080');
  },

  // The digest in the title (for scripts) and on the page (for the visitor).
  async song(browser, url) {
    await browser.goto(`${url}?song=20`);
    const title = await browser.waitFor('document.title.startsWith("song ") && document.title', 60000);
    const digest = nativeSongDigest(20);
    check(title === `song ${digest}`, `${title} is not the digest of --song-wav`);
    const line = await browser.evaluate(lineOnPage('status'));
    check(line === `SHA-256 of 20 s of the music: ${digest}`, `?song=20 shows "${line}"`);
  },

  // The long modes compute in slices: their progress line is on the page
  // while they run, and the result after. ?frame=999999 is refused as
  // tessaryl --frame 999999 is; ?frame=%31%30 is ?frame=10.
  async modes(browser, url) {
    await browser.goto(`${url}?frame=30000`);
    const progress = await browser.waitFor(`(${lineOnPage('status')}).match(/^frame 30000: [1-9][0-9]* of 1801 frames/)
                                            && document.title !== "frame 30000" && ${lineOnPage('status')}`, 20000);
    await browser.waitFor('document.title === "frame 30000"', 60000);
    const done = await browser.evaluate(lineOnPage('status'));
    check(done === 'frame 30000 at 60 fps: 1801 frames computed', `after "${progress}" the line is "${done}"`);

    await browser.goto(`${url}?frame=%31%30&fps=%31%30`);
    await browser.waitFor('document.title === "frame 10"', 20000);
    check(crop(decodePng(await browser.screenshot()), 320, 240).equals(nativeFrame(10, 10)),
          '?frame=%31%30&fps=%31%30 is not --frame 10 --fps 10');

    const refused = nativeRefusal(['--frame', '999999', '--out', path.join(scratch, 'never.png')]);
    await browser.goto(`${url}?frame=999999`);
    await browser.waitFor('document.body.className === "error"', 10000);
    const line = await browser.evaluate(lineOnPage('message'));
    check(line === refused.replace('tessaryl: --frame', '?frame'), `?frame=999999: "${line}" against "${refused}"`);
    // A size the tracer does not draw, in the words of tessaryl --render.
    const unsized = nativeRefusal(['--frame', '0', '--render', '400x300', '--out', path.join(scratch, 'never.png')]);
    await browser.goto(`${url}?frame=0&render=400x300`);
    await browser.waitFor('document.body.className === "error"', 10000);
    const sizeLine = await browser.evaluate(lineOnPage('message'));
    check(sizeLine === unsized.replace('tessaryl: --render', '?render'), `?render=400x300: "${sizeLine}" against "${unsized}"`);

    await browser.goto(`${url}?bench`);
    await browser.waitFor(`(${lineOnPage('status')}).match(/^bench: [1-9][0-9]* of 10501 frames/)`, 20000);
    const title = await browser.waitFor('document.title.startsWith("bench ") && document.title', 120000);
    const result = await browser.evaluate(lineOnPage('status'));
    check(/^bench: 10501 frames in [0-9]+ ms \([0-9.]+ fps\), start-up [0-9]+ ms$/.test(result),
          `?bench ends with "${result}" (title "${title}")`);
  },

  // The real page through its gate: the first 10 s handed to Web Audio are
  // the music of --song-wav; the canvas shows the show meanwhile; Escape ends it
// and the show can start again.
  async show(browser, url) {
    await startShow(browser, url);
    const first = decodePng(await browser.screenshot());
    await browser.waitFor(`${RECORDED} >= ${10 * BYTES_PER_SECOND}`, 30000);
    const second = decodePng(await browser.screenshot());
    const s = await browser.evaluate(status);
    check(s.frames > 100, `only ${s.frames} frames shown`);
    check(s.time > 5000, `show time ${s.time} ms after 10 s of music`);
    check(!first.rgb.equals(second.rgb), 'the picture did not change');
    // The largest 4:3 rectangle of the page, centred.
    const box = await browser.evaluate(`JSON.stringify({page: [innerWidth, innerHeight],
      picture: document.getElementById("picture").getBoundingClientRect()})`);
    const {page: [w, h], picture: {x, y, width, height}} = JSON.parse(box);
    const fits = width === Math.min(w, Math.floor(h * 4 / 3)) && height === Math.floor(width * 3 / 4);
    check(fits && x === Math.floor((w - width) / 2) && y === Math.floor((h - height) / 2), `layout ${box}`);
    const digest = await recordedDigest(browser, 10 * BYTES_PER_SECOND);
    check(digest === nativeSongDigest(10), 'the first 10 s handed to Web Audio are not --song-wav');
    // Through an AudioWorklet, not the deprecated ScriptProcessorNode.
    const soundPath = await browser.evaluate('Module.page.soundPath');
    check(soundPath === 'AudioWorklet', `the sound went through "${soundPath}"`);
    const deprecated = browser.log.filter((line) => line.includes('ScriptProcessorNode'));
    check(!deprecated.length, `the browser said "${deprecated[0]}"`);
    await browser.key('Escape', 'Escape', 27);
    await browser.waitFor('document.body.className === "gate" && !Module._web_running()', 5000);
    const prompt = await browser.evaluate('document.getElementById("prompt").textContent');
    check(prompt.includes('play again'), `after Escape the gate says "${prompt}"`);
    // A second start (after the end gate's pause): picture and music again
    // from the start.
    await sleep(600);
    await browser.key('a', 'KeyA', 65);
    await browser.waitFor('Module._web_running() && Module._web_sound_bytes() > 0', 20000);
    await browser.waitFor('Module._web_show_time() > 500', 10000);
  },

  // Where AudioWorklet is missing (a plain-http host, an old browser) the
  // sound goes through a ScriptProcessorNode, with the same music.
  withoutWorklet: {
    launch: {},
    async run(browser, url) {
      await browser.page('Page.addScriptToEvaluateOnNewDocument', {source:
        'delete window.AudioWorkletNode; Object.defineProperty(BaseAudioContext.prototype, "audioWorklet", {get: () => undefined});'});
      await startShow(browser, url);
      await browser.waitFor(`${RECORDED} >= ${3 * BYTES_PER_SECOND}`, 20000);
      const soundPath = await browser.evaluate('Module.page.soundPath');
      check(soundPath === 'ScriptProcessor', `without AudioWorklet the sound went through "${soundPath}"`);
      const digest = await recordedDigest(browser, 3 * BYTES_PER_SECOND);
      check(digest === nativeSongDigest(3), 'the first 3 s handed to the ScriptProcessorNode are not --song-wav');
    },
  },

  // A minimised window hides the page: picture and music stand still, and go
  // on together when it is shown again.
  async hidden(browser, url) {
    await startShow(browser, url);
    await sleep(1500);
    await browser.setWindowState('minimized');
    await browser.waitFor('document.hidden', 5000);
    await sleep(300);
    const before = await browser.evaluate(status);
    await sleep(2000);
    const during = await browser.evaluate(status);
    check(during.time === before.time, `the picture went on while hidden: ${before.time} -> ${during.time}`);
    check(during.sound === before.sound, `the music went on while hidden: ${before.sound} -> ${during.sound}`);
    await browser.setWindowState('normal');
    await browser.waitFor('!document.hidden', 5000);
    await sleep(1500);
    const after = await browser.evaluate(status);
    const picture = after.time - during.time;
    const music = (after.sound - during.sound) / BYTES_PER_SECOND * 1000;
    check(picture > 500 && music > 500, `did not resume: picture +${picture} ms, music +${music} ms`);
    // Neither skipped the 2 s it was hidden: both went on by about the same.
    check(Math.abs(picture - music) < 600, `picture +${picture} ms against music +${music} ms`);
  },

  // The viewer's keys: ?start=37000 lands in segment 4 (34001 to 39000); Space
  // holds picture, time and music, and a page hidden and shown again during
  // that pause leaves it standing (one pause, two reasons); Space again goes
  // on with both; Right seeks 10 s on. ?loop: past the end the show is at 0.
  async controls(browser, url) {
    await startShow(browser, `${url}?start=37000`);
    const landed = await browser.evaluate(status);
    check(landed.time >= 37000 && landed.time < 39000, `?start=37000 shows time ${landed.time}`);
    await browser.key(' ', 'Space', 32);
    await browser.waitFor('Module._web_show_paused() === 1', 5000);
    await sleep(300);
    const held = await browser.evaluate(status);
    const heldShot = decodePng(await browser.screenshot());
    await browser.setWindowState('minimized');
    await browser.waitFor('document.hidden', 5000);
    await sleep(500);
    await browser.setWindowState('normal');
    await browser.waitFor('!document.hidden', 5000);
    await sleep(700);
    const still = await browser.evaluate(status);
    check(still.time === held.time && still.sound === held.sound,
          `paused, then hidden and shown: time ${held.time} -> ${still.time}, sound ${held.sound} -> ${still.sound}`);
    check(decodePng(await browser.screenshot()).rgb.equals(heldShot.rgb), 'the held picture changed');
    await browser.key(' ', 'Space', 32);
    await browser.waitFor('Module._web_show_paused() === 0', 5000);
    await sleep(1200);
    const resumed = await browser.evaluate(status);
    const picture = resumed.time - still.time;
    const music = (resumed.sound - still.sound) / BYTES_PER_SECOND * 1000;
    check(picture > 500 && music > 500 && Math.abs(picture - music) < 600,
          `after the pause: picture +${picture} ms, music +${music} ms`);
    await browser.key('ArrowRight', 'ArrowRight', 39);
    await browser.waitFor(`Module._web_show_time() >= ${resumed.time + 10000}`, 5000);
    const right = await browser.evaluate(status);
    check(right.time < resumed.time + 12000, `Right from ${resumed.time} went to ${right.time}`);

    await startShow(browser, `${url}?start=174500&loop`);
    const late = await browser.evaluate(status);
    check(late.time >= 174500, `?start=174500 shows time ${late.time}`);
    await browser.waitFor('Module._web_show_time() < 2000', 10000);
    check(await browser.evaluate('Module._web_running()') === 1, 'the looping show ended');
  },

  // A malformed value of a known key: one line, and nothing runs.
  async query(browser, url) {
    for (const query of ['?frame=12x', '?song=-1', '?bench=3', '?frame=5&fps=0', '?song=2&bench',
                         '?start=12s', '?loop=yes', '?render=400x300', '?render=big',
                         '?frame=1&render=native']) {
      browser.console.length = 0;
      await browser.goto(url + query);
      await browser.waitFor('document.body.className === "error"', 10000);
      const line = await browser.evaluate('document.getElementById("message").textContent');
      check(line.length > 0 && !line.includes('\n'), `${query}: message "${line}"`);
      check(browser.console.some((c) => c === line), `${query}: "${line}" not in the console`);
      check(await browser.evaluate('document.title') === 'Quorvane / Tessaryl', `${query}: title changed`);
    }
    await browser.goto(url + '?colour=blue&starts');   // not ours: the gate as usual
    await browser.waitFor('document.body.className === "gate"', 10000);
  },
};

const failed = await runCases(cases, buildWeb, only, scratch);
if (!failed) fs.rmSync(scratch, {recursive: true, force: true});
process.exit(failed ? 1 : 0);
