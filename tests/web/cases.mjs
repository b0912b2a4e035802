// What the page's test files share: checks, the page's status, the start
// through the gate, and the runner that gives each case its own chromium.
import fs from 'node:fs';
import path from 'node:path';

import {Browser, serve} from './browser.mjs';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
export const BYTES_PER_SECOND = 44100 * 4;

export function check(condition, what) {
  if (!condition) throw new Error(what);
}

export const status = `({time: Module._web_show_time(), sound: Module._web_sound_bytes(),
                 frames: Module._web_frame_count(), running: Module._web_running()})`;

// Past the gate: the click that a visitor makes.
export async function startShow(browser, url) {
  await browser.goto(url);
  await browser.waitFor('document.body.className === "gate"', 20000);
  await browser.evaluate('Module.page.record = []; true');
  await browser.click(40, 40);   // away from the full-screen choice
  await browser.waitFor('Module._web_running() && Module._web_sound_bytes() > 0', 20000);
}

// Runs the cases named in `only` (all when empty). A case is a function
// (browser, url, server) or {launch, serve, run}: chromium's and the server's
// options for that case. A failing case leaves its screenshot in `scratch`.
// Resolves to the number of failures.
export async function runCases(cases, root, only, scratch) {
  let failed = 0;
  for (const [name, c] of Object.entries(cases)) {
    if (only.length && !only.includes(name)) continue;
    const {launch = {}, serve: served = {}, run} = typeof c === 'function' ? {run: c} : c;
    const start = Date.now();
    const server = await serve(path.resolve(root), served);
    const browser = await Browser.launch(launch);
    try {
      await run(browser, server.url, server);
      console.log(`PASS ${name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
    } catch (error) {
      ++failed;
      console.log(`FAIL ${name}: ${error.message}`);
      const shot = path.join(scratch, `${name}-failure.png`);
      try { fs.writeFileSync(shot, await browser.screenshot()); console.log(`  screenshot: ${shot}`); } catch (e) { /* gone */ }
      const lines = [...browser.console, ...browser.log];
      if (lines.length) console.log(`  console:\n    ${lines.slice(-10).join('\n    ')}`);
    } finally {
      await browser.close();
      await server.close();
    }
  }
  return failed;
}
