// The shared preamble's functions, rendered on the GPU and compared with reference.ts.
import { describe, expect, it } from 'vitest';
import { COLOR_PALETTES } from '../../model/params';
import * as ref from './reference';
import { VisualHarness, type Pixels } from './render-client';
import { harnessForFile } from './harness-for-file';

let vh: VisualHarness;
harnessForFile((h) => (vh = h));

/** Largest channel difference (in bytes) between the picture and the expected colour per pixel. */
function worstError(px: Pixels, expected: (x: number, y: number) => number[] | null): number {
  let worst = 0;
  for (let y = 0; y < px.height; y++)
    for (let x = 0; x < px.width; x++) {
      const want = expected(x, y);
      if (!want) continue;
      const got = px.at(x, y);
      want.forEach((w, c) => (worst = Math.max(worst, Math.abs(got[c] - w))));
    }
  return worst;
}

describe('palette', () => {
  const W = 61;
  const PROBE = `void main() {
    float t = gl_FragCoord.x / uResolution.x * 1.7 - 0.3;
    gl_FragColor = vec4(palette(t), 1.0);
  }`;
  const tAt = (x: number) => ((x + 0.5) / W) * 1.7 - 0.3;
  const modes = [...COLOR_PALETTES.map((p) => [p.id, p.index] as const), ['unknown index → mono', 42] as const];

  it.each(modes)('%s matches the reference within one 8-bit step at two hue offsets', async (_name, mode) => {
    for (const hue of [0.5, 0.13]) {
      const px = await vh.renderProbe(PROBE, W, 1, { uColorMode: mode, uHue: hue });
      const err = worstError(px, (x) => {
        const w = tAt(x) + hue - Math.floor(tAt(x) + hue);
        if (w < 2e-3 || w > 1 - 2e-3) return null; // the ramps jump at the wrap
        return ref.palette(tAt(x), mode, hue).map(ref.toByte);
      });
      expect(err, `mode ${mode} hue ${hue}`).toBeLessThanOrEqual(1);
    }
  });

  it('wraps: hue 1 paints the same colours as hue 0', async () => {
    for (const mode of [0, 1, 9]) {
      const a = await vh.renderProbe(PROBE, W, 1, { uColorMode: mode, uHue: 0 });
      const b = await vh.renderProbe(PROBE, W, 1, { uColorMode: mode, uHue: 1 });
      expect(worstError(a, (x) => Array.from(b.at(x, 0)))).toBeLessThanOrEqual(1);
    }
  });
});

describe('colorGrade', () => {
  const W = 48;
  // Inputs cover -0.1..1.1 on every channel, with different values per channel.
  const input = (x: number): ref.V3 => {
    const fx = x + 0.5;
    const fr = (v: number) => v - Math.floor(v);
    return [fr(fx * 0.1), fr(fx * 0.37 + 0.2), fr(fx * 0.61 + 0.5)].map((v) => v * 1.2 - 0.1) as ref.V3;
  };
  const INPUT_GLSL = `vec3 gradeInput() {
    float x = gl_FragCoord.x;
    return vec3(fract(x * 0.1), fract(x * 0.37 + 0.2), fract(x * 0.61 + 0.5)) * 1.2 - 0.1;
  }`;
  const PROBE = `${INPUT_GLSL}
  void main() { gl_FragColor = vec4(colorGrade(gradeInput()), 1.0); }`;

  it.each([
    ['saturation 0 gives grey', 0, 1, 1],
    ['contrast 0 gives mid-grey', 1, 0, 1],
    ['saturation and contrast pushed', 1.6, 1.3, 1],
    ['exposure 4 brightens', 1, 1, 4],
    ['exposure 0.25 darkens mid-tones', 1, 1, 0.25],
    ['all three at once', 0.5, 1.5, 2.2],
  ])('%s (sat %s, contrast %s, exposure %s)', async (_n, sat, con, exp) => {
    const px = await vh.renderProbe(PROBE, W, 1, { uSaturation: sat, uContrast: con, uExposure: exp });
    expect(worstError(px, (x) => ref.colorGrade(input(x), sat, con, exp).map(ref.toByte))).toBeLessThanOrEqual(1);
    if (sat === 0) for (let x = 0; x < W; x++) expect(new Set(px.at(x, 0).slice(0, 3)).size).toBe(1);
    if (con === 0) for (let x = 0; x < W; x++) for (const c of px.at(x, 0).slice(0, 3)) expect([127, 128]).toContain(c);
  });

  it('exposure exactly 1 is bit-identical to skipping the step', async () => {
    const NO_EXPOSURE = `${INPUT_GLSL}
    void main() {
      vec3 c = gradeInput();
      float luma = dot(c, vec3(0.299, 0.587, 0.114));
      c = mix(vec3(luma), c, uSaturation);
      c = (c - 0.5) * uContrast + 0.5;
      gl_FragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
    }`;
    for (const [sat, con] of [
      [1, 1],
      [1.4, 0.7],
    ]) {
      const graded = await vh.renderProbe(PROBE, W, 1, { uSaturation: sat, uContrast: con, uExposure: 1 });
      const plain = await vh.renderProbe(NO_EXPOSURE, W, 1, { uSaturation: sat, uContrast: con, uExposure: 1 });
      expect(Array.from(graded.data)).toEqual(Array.from(plain.data));
    }
  });

  it('exposure 4 never goes above white, even for over-bright input', async () => {
    const OVER = `${INPUT_GLSL}
    void main() {
      vec3 g = colorGrade(gradeInput() * 3.0);
      gl_FragColor = vec4(step(1.0000001, max(g.r, max(g.g, g.b))), min(g.r, min(g.g, g.b)) < 0.0 ? 1.0 : 0.0, 0.0, 1.0);
    }`;
    const px = await vh.renderProbe(OVER, W, 1, { uExposure: 4 });
    for (let x = 0; x < W; x++) expect(px.at(x, 0).slice(0, 2)).toEqual([0, 0]);
  });
});

describe('kaleidoFold', () => {
  const W = 33;
  const H = 17;
  const PROBE = `void main() {
    vec2 uv = (gl_FragCoord.xy - 0.5 * uResolution) / uResolution.y;
    gl_FragColor = vec4(kaleidoFold(uv, uKaleido) * 0.5 + 0.5, 0.0, 1.0);
  }`;
  const uvAt = (x: number, y: number) => [(x + 0.5 - W / 2) / H, (y + 0.5 - H / 2) / H] as const;
  const expected = (segs: number) => (x: number, y: number) => {
    const [u, v] = uvAt(x, y);
    return ref.kaleidoFold(u, v, segs).map((c) => ref.toByte(c * 0.5 + 0.5));
  };

  it.each([0, 1, 1.4])('%s slices leave the coordinates unfolded', async (segs) => {
    const px = await vh.renderProbe(PROBE, W, H, { uKaleido: segs });
    expect(worstError(px, expected(0))).toBeLessThanOrEqual(1);
  });

  it.each([2, 5, 8])('%s slices fold as the reference does', async (segs) => {
    const px = await vh.renderProbe(PROBE, W, H, { uKaleido: segs });
    expect(worstError(px, expected(segs))).toBeLessThanOrEqual(1);
    // and actually folds: the result differs from the plain coordinates somewhere
    expect(worstError(px, expected(0))).toBeGreaterThan(10);
  });

  it('2 slices mirror the picture about the vertical centre line', async () => {
    const px = await vh.renderProbe(PROBE, W, H, { uKaleido: 2 });
    expect(worstError(px, (x, y) => Array.from(px.at(W - 1 - x, y)))).toBeLessThanOrEqual(1);
  });
});

describe('hash21, vnoise and fbm', () => {
  const W = 16;
  const H = 8;
  // hash21 is sampled on the integer lattice (where value noise reads it); the noises between.
  const PROBE = `void main() {
    vec2 cell = floor(gl_FragCoord.xy) - vec2(5.0, 3.0);
    vec2 p = gl_FragCoord.xy * vec2(0.37, 0.53) + vec2(-3.1, 2.7);
    gl_FragColor = vec4(hash21(cell), vnoise(p * 1.3), fbm(p * 0.7), 1.0);
  }`;
  it('match the reference at sample points within one 8-bit step', async () => {
    const px = await vh.renderProbe(PROBE, W, H);
    const worst = [0, 1, 2].map((ch) =>
      worstError(px, (x, y) => {
        const p = [(x + 0.5) * 0.37 - 3.1, (y + 0.5) * 0.53 + 2.7];
        const want = [ref.hash21(x - 5, y - 3), ref.vnoise(p[0] * 1.3, p[1] * 1.3), ref.fbm(p[0] * 0.7, p[1] * 0.7)];
        const got = Array.from(px.at(x, y));
        return got.map((g, c) => (c === ch ? ref.toByte(want[c]) : g));
      }),
    );
    expect(Math.max(...worst), `hash, vnoise, fbm worst errors ${worst}`).toBeLessThanOrEqual(1);
    // the noise is not constant
    expect(px.lumaSpread()).toBeGreaterThan(5);
  });
});
