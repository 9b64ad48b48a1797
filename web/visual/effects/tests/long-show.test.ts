// A show runs for hours: what the time-seeded effects draw at hour three must look like what
// they draw in the first seconds. hash21 loses its fractional bits as its input grows, so these
// tests compare grain statistics at 3 s and at 3 h of show time.
import { describe, expect, it } from 'vitest';
import { Pixels, VisualHarness, type Uniforms } from '../../tests/render-client';
import { harnessForFile } from '../../tests/harness-for-file';

let vh: VisualHarness;
harnessForFile((h) => (vh = h));

const EARLY = 3;
const LATE = 3 * 3600;

function luma(p: Pixels): Float64Array {
  const out = new Float64Array(p.width * p.height);
  for (let i = 0; i < out.length; i++)
    out[i] = 0.299 * p.data[4 * i] + 0.587 * p.data[4 * i + 1] + 0.114 * p.data[4 * i + 2];
  return out;
}

/** Mean absolute luma step between horizontal neighbours: high for grain, low for stripes or flat areas. */
function roughness(p: Pixels): number {
  const l = luma(p);
  let s = 0;
  for (let y = 0; y < p.height; y++)
    for (let x = 1; x < p.width; x++) s += Math.abs(l[y * p.width + x] - l[y * p.width + x - 1]);
  return s / (p.height * (p.width - 1));
}

/** Mean absolute luma difference between two pictures of one size. */
function change(a: Pixels, b: Pixels): number {
  const la = luma(a);
  const lb = luma(b);
  let s = 0;
  for (let i = 0; i < la.length; i++) s += Math.abs(la[i] - lb[i]);
  return s / la.length;
}

const ratioOk = (late: number, early: number) => late / early > 0.75 && late / early < 1.33;

describe('the shared seeds keep their grain over a long show', () => {
  // The pattern of a snow-like grain: 420×250 cells re-seeded 26 times a second.
  const grain = (seed: string) => `
void main() {
  vec2 uv = gl_FragCoord.xy / uResolution;
  float n = hash21(floor(vec2(420.0, 250.0) * uv) + ${seed});
  gl_FragColor = vec4(vec3(n), 1.0);
}`;
  // a canvas smaller than the grid: each pixel samples its own cell
  const W = 140;
  const H = 84;

  it('a time seed: the grain at 3 h is the grain at 3 s, where the bare step count goes flat', async () => {
    const stats = async (seed: string, t: number) => {
      const a = await vh.renderProbe(grain(seed), W, H, { uTime: t });
      const next = await vh.renderProbe(grain(seed), W, H, { uTime: t + 1 / 26 });
      return { rough: roughness(a), spread: a.lumaSpread(), flicker: change(a, next) };
    };
    const wrapped = '13.0 * timeSeed(uTime, 26.0)';
    const early = await stats(wrapped, EARLY);
    const late = await stats(wrapped, LATE);
    expect(early.spread).toBeGreaterThan(60); // uniform noise: 255/√12 ≈ 74
    for (const k of ['rough', 'spread', 'flicker'] as const) expect(ratioOk(late[k], early[k]), k).toBe(true);
    const bare = await stats('13.0 * floor(26.0 * uTime)', LATE);
    expect(bare.rough / early.rough).toBeLessThan(0.5);
  });

  it('noise looped along time equals plain noise before the loop, is continuous across it, and keeps its spread', async () => {
    const probe = (fn: string) => `
void main() {
  vec2 p = vec2(gl_FragCoord.x * 0.37, uTime + gl_FragCoord.y * 0.011);
  gl_FragColor = vec4(vec3(${fn}), 1.0);
}`;
    const looped = probe('vnoiseLoopY(p, 256.0)');
    const [a, b] = [
      await vh.renderProbe(looped, 64, 64, { uTime: 17 }),
      await vh.renderProbe(probe('vnoise(p)'), 64, 64, { uTime: 17 }),
    ];
    expect(a.meanDiff(b)).toBe(0);
    // rows 0..63 span 0.7 in y around the wrap at 256: neighbouring rows stay close
    const across = luma(await vh.renderProbe(looped, 64, 64, { uTime: 255.6 }));
    let jump = 0;
    for (let y = 1; y < 64; y++)
      for (let x = 0; x < 64; x++) jump = Math.max(jump, Math.abs(across[y * 64 + x] - across[(y - 1) * 64 + x]));
    expect(jump).toBeLessThan(12);
    const early = await vh.renderProbe(looped, 64, 64, { uTime: 10 * EARLY });
    const late = await vh.renderProbe(looped, 64, 64, { uTime: 26 * LATE });
    expect(ratioOk(late.lumaSpread(), early.lumaSpread())).toBe(true);
  });
});

// Each effect's grain read from its whole picture: `rough` is the spatial grain, `flicker`
// the change over one fifth of a second, `treble` what the treble-driven grain adds.
const LOUD: Uniforms = { uBass: 0.6, uMid: 0.5, uTreble: 1, uVolume: 0.7, uReactivity: 1 };
const W = 128;
const H = 72;
type Stat = 'rough' | 'flicker' | 'treble';

async function effectStat(id: string, stat: Stat, t0: number): Promise<number> {
  let sum = 0;
  for (const t of [t0, t0 + 0.37]) {
    const a = await vh.renderEffect(id, W, H, { uTime: t, ...LOUD });
    if (stat === 'rough') sum += roughness(a);
    else if (stat === 'flicker') sum += change(a, await vh.renderEffect(id, W, H, { uTime: t + 0.2, ...LOUD }));
    else sum += change(a, await vh.renderEffect(id, W, H, { uTime: t, ...LOUD, uTreble: 0 }));
  }
  return sum / 2;
}

describe('time-seeded effects look at 3 h as at 3 s', () => {
  it.each([
    ['sinal-perdido', 'rough'], // snow
    ['osciloscopio', 'rough'], // phosphor grain
    ['analisador-espectro', 'flicker'], // LED flicker and level noise
    ['plasma-storm', 'flicker'], // discharges and their crackle
    ['nave-infinita', 'treble'], // dust
  ] as [string, Stat][])('%s (%s)', async (id, stat) => {
    const early = await effectStat(id, stat, EARLY);
    const late = await effectStat(id, stat, LATE);
    expect(early).toBeGreaterThan(1);
    expect(late / early).toBeGreaterThan(0.75);
    expect(late / early).toBeLessThan(1.33);
  });
});
