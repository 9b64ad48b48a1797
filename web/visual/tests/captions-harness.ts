// Test-only page: the real renderer on a small canvas with no layers (a black picture), a
// caption over it, and the screen's pixels handed back to the test.
import { parseLrc, formatLrc } from '../../model/lrc';
import { cueTextAt } from '../../model/captionText';
import type { Caption } from '../captions';
import { VisualEngine } from '../VisualEngine';

const canvas = document.getElementById('c') as HTMLCanvasElement;
let engine = new VisualEngine(canvas);
engine.setLayers([]);

// What the test looks at, measured here so the pixels need not cross to the test: the rows
// (top-down, grouped into bands = lines of text) and columns holding the fill colour (green
// high, red low; the glow is magenta), the alphas present, whether glow pixels exist, whether
// anything but opaque black exists, and a checksum of the whole picture.
function frame() {
  engine.renderFrame(performance.now());
  const gl = engine.gl;
  const { width, height } = canvas;
  const px = new Uint8Array(width * height * 4);
  gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, px);
  const rows: number[] = [];
  let minX = Infinity;
  let maxX = -Infinity;
  const alphas = new Set<number>();
  let glow = false;
  let blank = true;
  let sum = 0;
  for (let y = 0; y < height; y++) {
    let hit = false;
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      const [r, g, b, a] = [px[i], px[i + 1], px[i + 2], px[i + 3]];
      alphas.add(a);
      if (r || g || b || a !== 255) blank = false;
      if (r > 60 && g < 40 && b > 40) glow = true;
      if (g > 200 && r < 90) {
        hit = true;
        minX = Math.min(minX, x);
        maxX = Math.max(maxX, x);
      }
      sum = (sum * 31 + r * 7 + g * 3 + b) >>> 0;
    }
    if (hit) rows.push(height - 1 - y); // readPixels starts at the bottom row
  }
  rows.sort((a, b) => a - b);
  const bands: [number, number][] = [];
  for (const r of rows) {
    const last = bands[bands.length - 1];
    if (last && r - last[1] <= 2) last[1] = r;
    else bands.push([r, r]);
  }
  return { width, height, bands, minX, maxX, alphas: [...alphas], glow, blank, sum };
}

Object.assign(window, {
  caption(c: Caption | null, size?: [number, number]) {
    if (size) {
      canvas.style.width = `${size[0]}px`;
      canvas.style.height = `${size[1]}px`;
      engine.resize();
    }
    if (c !== undefined) engine.setCaption(c);
    return frame();
  },
  /** A fresh renderer, as a page that opens after the font has loaded. */
  fresh() {
    engine.dispose();
    engine = new VisualEngine(canvas);
    engine.setLayers([]);
  },
  fontLoaded: () => document.fonts.check("700 20px 'Orbitron'"),
  waitFont: () => document.fonts.load("700 20px 'Orbitron'").then((f) => f.length),
  parseLrc,
  formatLrc,
  cueTextAt,
  harnessReady: true,
});
