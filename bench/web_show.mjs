// The page's ?bench in headless chromium against the native program, in the
// same run: the whole show at 60 fps on a virtual clock, nothing presented.
//   node bench/web_show.mjs TESSARYL BUILD_WEB [RUNS]
// The page reports frames per second of its frame loop (start-up apart); the
// native figure is taken the same way: --frame 175000 less --frame 0.
import {execFileSync} from 'node:child_process';

import {Browser, serve} from '../tests/web/browser.mjs';

const [native, buildWeb, runs = '3'] = process.argv.slice(2);
const FRAMES = 10502;   // frames 0 .. 10500 at 60 fps and the one at 175000 ms

function seconds(args) {
  const start = process.hrtime.bigint();
  execFileSync(native, [...args, '--out', '/dev/null']);
  return Number(process.hrtime.bigint() - start) / 1e9;
}

const server = await serve(buildWeb);
for (let run = 0; run < Number(runs); ++run) {
  const browser = await Browser.launch();
  await browser.goto(`${server.url}?bench`);
  const title = await browser.waitFor('document.title.startsWith("bench ") && document.title', 600000);
  await browser.close();
  const loop = seconds(['--frame', '175000', '--fps', '60']) - seconds(['--frame', '0']);
  const web = Number(title.split(' ')[1]), here = FRAMES / loop;
  console.log(`web ${web} fps, native ${here.toFixed(0)} fps: ${(web / here).toFixed(2)}x`);
}
await server.close();
