// The show's frames at render sizes above 320x240, as tests/render_size_goldens.txt
// gives them (one line "WxH MS HASH" per frame, at the file's frame rate), and
// the hash they are given by: FNV-1a 64 over the bytes of the pixels
// 0x00RRGGBB, lowest byte first (B, G, R, 0), as the unit test hashes them.
import fs from 'node:fs';

export function readGoldens(file = new URL('../render_size_goldens.txt', import.meta.url)) {
  const text = fs.readFileSync(file, 'utf8');
  const fps = Number((text.match(/^# fps (\d+)$/m) || [])[1]);
  const frames = new Map();
  for (const line of text.split('\n')) {
    const m = line.match(/^(\d+)x(\d+) (\d+) ([0-9a-f]{16})$/);
    if (m) frames.set(`${m[1]}x${m[2]} ${m[3]}`, m[4]);
  }
  if (!fps || !frames.size) throw new Error(`${file}: no frame rate or no frames`);
  return {fps, frames};
}

// `rgb`: 3 bytes a pixel, R, G, B. The 64-bit product in two 32-bit halves:
// the prime is 2^40 + 0x1B3.
export function frameHash(rgb) {
  let lo = 0x84222325, hi = 0xCBF29CE4;
  const step = (byte) => {
    lo = (lo ^ byte) >>> 0;
    const low = lo * 0x1B3;
    const carry = Math.floor(low / 4294967296);
    hi = (Math.imul(hi, 0x1B3) + carry + (lo << 8)) >>> 0;
    lo = low >>> 0;
  };
  for (let i = 0; i < rgb.length; i += 3) {
    step(rgb[i + 2]);
    step(rgb[i + 1]);
    step(rgb[i]);
    step(0);
  }
  return hi.toString(16).padStart(8, '0') + lo.toString(16).padStart(8, '0');
}
