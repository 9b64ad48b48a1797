import { describe, expect, it } from 'vitest';
import { PRESETS } from '../../../model/catalog';
import { Pixels, VisualHarness, type Uniforms } from '../../tests/render-client';
import { harnessForFile } from '../../tests/harness-for-file';

const W = 64;
const H = 36;
const LOUD: Uniforms = { uBass: 0.8, uMid: 0.6, uTreble: 0.6, uVolume: 0.7 };

// Effects that fold their coordinates with kaleidoFold: the studio effects and the
// kaleidoscope (which takes its slice count from uKaleido); the others ignore the fold.
const STUDIO = [
  'plasma-storm',
  'coral-turing',
  'cordilheira',
  'caustica-agua',
  'analisador-espectro',
  'moire-interferencia',
  'enxame-cromado',
  'micelio-neural',
  'cristal-facetado',
  'tinta-agua',
  'osciloscopio',
  'nave-infinita',
  'sinal-perdido',
];
const FOLDING = new Set([...STUDIO, 'kaleidoscope']);

let vh: VisualHarness;
harnessForFile((h) => (vh = h));

function luma(p: Pixels, x: number, y: number): number {
  const [r, g, b] = p.at(x, y);
  return 0.299 * r + 0.587 * g + 0.114 * b;
}

/**
 * Share of the pixels of a square picture that differ (by more than 16 in some channel) from
 * their mirror image about the diagonal x = y. Counting pixels rather than averaging keeps
 * the few hash-noise pixels that a rounding step moves across a cell border from mattering.
 */
function diagonalAsymmetry(p: Pixels): number {
  let off = 0;
  for (let y = 0; y < p.height; y++)
    for (let x = 0; x < p.width; x++) {
      const a = p.at(x, y);
      const b = p.at(y, x);
      if (Math.max(Math.abs(a[0] - b[0]), Math.abs(a[1] - b[1]), Math.abs(a[2] - b[2])) > 16) off++;
    }
  return off / (p.width * p.height);
}

/** Mean RGB difference between a square picture and itself turned by 90 degrees. */
function quarterTurnAsymmetry(p: Pixels): number {
  const n = p.width;
  let sum = 0;
  for (let y = 0; y < n; y++)
    for (let x = 0; x < n; x++) {
      const a = p.at(x, y);
      const b = p.at(n - 1 - y, x);
      for (let c = 0; c < 3; c++) sum += Math.abs(a[c] - b[c]);
    }
  return sum / (n * n * 3);
}

/** Mean luma of each row, bottom row first. */
function rowLuma(p: Pixels): number[] {
  const rows: number[] = [];
  for (let y = 0; y < p.height; y++) {
    let s = 0;
    for (let x = 0; x < p.width; x++) s += luma(p, x, y);
    rows.push(s / p.width);
  }
  return rows;
}

describe('the catalogue', () => {
  it('all 28 programs compile and link', async () => {
    const result = await vh.compileAll();
    expect(Object.keys(result)).toHaveLength(28);
    expect(Object.entries(result).filter(([, err]) => err !== null)).toEqual([]);
  });
});

describe.each(PRESETS.map((p) => p.id))('%s', (id) => {
  it('paints a detailed picture at the defaults and reacts to audio', async () => {
    const base = await vh.renderEffect(id, W, H, { uTime: 3.7 });
    expect(base.lumaSpread()).toBeGreaterThan(3);
    expect(base.distinctColours()).toBeGreaterThan(4);
    const loud = await vh.renderEffect(id, W, H, { uTime: 3.7, ...LOUD });
    expect(loud.meanDiff(base)).toBeGreaterThan(1);
  });

  const folds = FOLDING.has(id);
  it(folds ? 'folds into mirrored slices when uKaleido is on' : 'ignores uKaleido', async () => {
    const S = 40;
    // warp 0: the spectrum rack's perspective bends the picture before it is folded; no
    // treble: the test card's fizz hashes unfloored coordinates, where rounding is visible
    const u: Uniforms = { uTime: 2.3, ...LOUD, uTreble: 0, uWarp: 0 };
    const off = await vh.renderEffect(id, S, S, u);
    const four = await vh.renderEffect(id, S, S, { ...u, uKaleido: 4 });
    const eight = await vh.renderEffect(id, S, S, { ...u, uKaleido: 8 });
    if (!folds) {
      expect(four.meanDiff(off)).toBe(0);
      expect(eight.meanDiff(off)).toBe(0);
      return;
    }
    // Four slices of 90 degrees: the slice centre line at 45 degrees is the diagonal.
    expect(diagonalAsymmetry(four)).toBeLessThan(0.03);
    expect(eight.meanDiff(four)).toBeGreaterThan(1);
    if (id !== 'kaleidoscope') {
      expect(diagonalAsymmetry(off)).toBeGreaterThan(0.15);
      // kaleido 1 is still off
      const one = await vh.renderEffect(id, S, S, { ...u, uKaleido: 1 });
      expect(one.meanDiff(off)).toBe(0);
    }
  });
});

describe('studio effects: each band drives the picture by itself', () => {
  // Blend 0 removes the entry point's bass boost, so bass must act inside the effect. Two
  // moments, because the storm's treble acts only on lit discharges.
  const bands = ['uBass', 'uMid', 'uTreble'] as const;
  it.each(STUDIO)('%s', async (id) => {
    for (const band of bands) {
      let change = 0;
      for (const uTime of [1.0, 4.1]) {
        const quiet = await vh.renderEffect(id, W, H, { uTime, uBlend: 0 });
        const one = await vh.renderEffect(id, W, H, { uTime, uBlend: 0, [band]: 0.9 });
        change = Math.max(change, one.meanDiff(quiet));
      }
      expect(change, band).toBeGreaterThan(0.25);
    }
  });
});

describe('properties readable from the pixels', () => {
  it('kaleidoscope shows 12 slices while kaleido is off and exactly kaleido slices from 2 up', async () => {
    const S = 48;
    const at = (k: number) => vh.renderEffect('kaleidoscope', S, S, { uTime: 1.9, uKaleido: k, uBass: 0.3 });
    const twelve = await at(12);
    expect((await at(0)).meanDiff(twelve)).toBe(0);
    expect((await at(1)).meanDiff(twelve)).toBe(0);
    // A quarter turn maps the picture onto itself exactly when the slice count divides into it.
    const cases: [number, boolean][] = [
      [0, true],
      [4, true],
      [8, true],
      [32, true],
      [3, false],
      [5, false],
      [6, false],
      [10, false],
    ];
    for (const [k, symmetric] of cases) {
      const a = quarterTurnAsymmetry(await at(k));
      if (symmetric) expect(a, `kaleido ${k}`).toBeLessThan(1.5);
      else expect(a, `kaleido ${k}`).toBeGreaterThan(3);
    }
  });

  it('laser-grid puts its horizon at 0.12 above the centre, lifted to 0.30 by full warp', async () => {
    const TALL = 160;
    // The sky sits above the horizon, the floor fades out just below it: the steepest fall of
    // row brightness going down marks the horizon.
    const horizonAt = async (warp: number) => {
      const p = await vh.renderEffect('laser-grid', 48, TALL, { uTime: 1.3, uWarp: warp });
      const rows = rowLuma(p);
      let best = 0;
      let row = 0;
      for (let y = 1; y < rows.length; y++) {
        const fall = rows[y] - rows[y - 1];
        if (fall > best) {
          best = fall;
          row = y;
        }
      }
      return (row - TALL / 2) / TALL;
    };
    const low = await horizonAt(0);
    const high = await horizonAt(1);
    expect(low).toBeGreaterThan(0.12 - 0.07);
    expect(low).toBeLessThan(0.12 + 0.03);
    expect(high).toBeGreaterThan(0.3 - 0.07);
    expect(high).toBeLessThan(0.3 + 0.03);
  });

  it('solar-eclipse keeps a black disc at the centre, 0.05 wider at full bass', async () => {
    const S = 100; // one pixel = 0.01
    for (const uTime of [0, 7, 31]) {
      const p = await vh.renderEffect('solar-eclipse', S, S, { uTime, uReactivity: 1, uBass: 0 });
      expect(p.at(50, 50).slice(0, 3)).toEqual([0, 0, 0]);
      expect(p.at(50 + 26, 50).slice(0, 3)).toEqual([0, 0, 0]);
      // just outside the quiet moon the corona shines
      expect(luma(p, 50 + 30, 50)).toBeGreaterThan(20);
      const loud = await vh.renderEffect('solar-eclipse', S, S, { uTime, uReactivity: 1, uBass: 1 });
      expect(loud.at(50 + 31, 50).slice(0, 3)).toEqual([0, 0, 0]);
      expect(luma(loud, 50 + 35, 50)).toBeGreaterThan(20);
    }
  });

  it('sinal-perdido draws 5 colour bars at complexity 0 and 14 at complexity 1', async () => {
    const bars = async (complexity: number) => {
      const p = await vh.renderEffect('sinal-perdido', 320, 90, { uTime: 0, uComplexity: complexity });
      // a row in the bar area of the card, inside the tube; the chroma split turns one bar
      // border into up to three neighbouring steps, so steps closer than 4 pixels are one edge
      const y = 55;
      let edges = 0;
      let lastEdge = -10;
      for (let x = 71; x < 250; x++) {
        const a = p.at(x - 1, y);
        const c = p.at(x, y);
        if (Math.abs(c[0] - a[0]) + Math.abs(c[1] - a[1]) + Math.abs(c[2] - a[2]) > 12) {
          if (x - lastEdge >= 4) edges++;
          lastEdge = x;
        }
      }
      return edges + 1;
    };
    expect(await bars(0)).toBe(5);
    expect(await bars(1)).toBe(14);
  });

  it('analisador-espectro in silence shows a dim rack with the peaks resting on the bottom row', async () => {
    const S = 100;
    const quiet = await vh.renderEffect('analisador-espectro', S * 2, S, { uTime: 2 });
    const rows = rowLuma(quiet);
    // rack rows: yy = (y - BOT_Y) / 0.92 from -0.42 (row 8) to 0.50 (row 100); cell 0 of 20
    // rows at complexity 0.5 spans the first 0.046 above the bottom.
    const bottom = Math.max(...rows.slice(9, 12));
    const upper = Math.max(...rows.slice(40, 90));
    expect(bottom).toBeGreaterThan(3 * upper);
    expect(upper).toBeGreaterThan(0); // unlit segments stay faintly visible
    // bass lights the left columns high up, not the right ones
    const bass = await vh.renderEffect('analisador-espectro', S * 2, S, { uTime: 2, uBass: 1, uReactivity: 1 });
    const left = luma(bass, 40, 60);
    const right = luma(bass, 160, 60);
    expect(left).toBeGreaterThan(luma(quiet, 40, 60) + 30);
    expect(left).toBeGreaterThan(right + 30);
  });

  // Effects whose complexity acts only through whole counts (floor of a multiple of it): two
  // values inside one step give the same picture, the first value past the step another.
  it.each([
    ['acid-tunnel', 0.05, 0.1, 0.12], // facets 3 + floor(9c)
    ['tinta-agua', 0.02, 0.16, 0.17], // advection steps 3 + floor(6c)
    ['analisador-espectro', 0, 0.04, 0.05], // columns 8 + floor(24c), rows 12 + floor(16c)
    ['plasma-storm', 0, 0.3, 0.34], // octaves 2 + floor(3c), discharges 2 + floor(2c)
    ['enxame-cromado', 0, 0.04, 1], // bodies 3 + floor(3.99c), steps 36 + floor(20c)
  ] as const)('%s: complexity acts through its counts', async (id, a, b, c) => {
    const at = (uComplexity: number) => vh.renderEffect(id, W, H, { uTime: 1, ...LOUD, uComplexity });
    const first = await at(a);
    expect((await at(b)).meanDiff(first)).toBe(0);
    expect((await at(c)).meanDiff(first)).toBeGreaterThan(0.2);
  });

  it('liquid-3d keeps its blob in view as the camera turns', async () => {
    // the camera turns through a full circle every 52 s of clock at speed 1
    for (const uTime of [0, 9, 17, 26, 35, 44]) {
      // away from the blob only a dim glow is left (every pixel below luma 50)
      const p = await vh.renderEffect('liquid-3d', W, H, { uTime });
      let lit = 0;
      for (let y = 0; y < H; y++) for (let x = 0; x < W; x++) if (luma(p, x, y) > 90) lit++;
      expect(lit / (W * H), `t=${uTime}`).toBeGreaterThan(0.1);
    }
  });

  it('the lit floors never fall to black', async () => {
    for (const uTime of [0, 5, 12, 40]) {
      const nave = await vh.renderEffect('nave-infinita', W, H, { uTime });
      const floorRows = rowLuma(nave).slice(0, 6);
      expect(Math.min(...floorRows), `nave t=${uTime}`).toBeGreaterThan(5);
      const storm = await vh.renderEffect('plasma-storm', W, H, { uTime });
      let darkest = 255;
      for (let y = 0; y < H; y++) for (let x = 0; x < W; x++) darkest = Math.min(darkest, luma(storm, x, y));
      expect(darkest, `storm t=${uTime}`).toBeGreaterThan(0);
    }
  });
});
