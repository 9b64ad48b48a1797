// Pure rules of the engine: output sizing, the clock and the uniform mapping.
import { describe, expect, it } from 'vitest';
import { DEFAULT_PARAMS } from '../../model/params';
import { computeRenderSize } from '../../model/sizing';
import { EngineClock, effectUniforms, SILENT_AUDIO } from '../uniforms';

describe('output size', () => {
  it.each([
    [
      '2160 on a 16:9 canvas',
      { clientWidth: 1600, clientHeight: 900, devicePixelRatio: 1, maxTextureSize: 8192, height: 2160 },
      [3840, 2160],
    ],
    [
      '2160 on 21:9 is scaled to fit 4096',
      { clientWidth: 2100, clientHeight: 900, devicePixelRatio: 1, maxTextureSize: 16384, height: 2160 },
      [4096, 1755],
    ],
    [
      '1080 ignores the pixel ratio',
      { clientWidth: 640, clientHeight: 360, devicePixelRatio: 3, maxTextureSize: 8192, height: 1080 },
      [1920, 1080],
    ],
    [
      'a small device limit wins over 4096',
      { clientWidth: 1600, clientHeight: 900, devicePixelRatio: 1, maxTextureSize: 2048, height: 2160 },
      [2048, 1152],
    ],
    [
      'auto on a 2× display doubles the CSS size',
      { clientWidth: 400, clientHeight: 300, devicePixelRatio: 2, maxTextureSize: 8192, height: null },
      [800, 600],
    ],
    [
      'auto on a 3× display still uses 2×',
      { clientWidth: 400, clientHeight: 300, devicePixelRatio: 3, maxTextureSize: 8192, height: null },
      [800, 600],
    ],
    [
      'auto without a pixel ratio uses 1',
      { clientWidth: 400, clientHeight: 300, devicePixelRatio: undefined, maxTextureSize: 8192, height: null },
      [400, 300],
    ],
    [
      'a zero-size canvas counts as 16 × 9',
      { clientWidth: 0, clientHeight: 0, devicePixelRatio: 1, maxTextureSize: 8192, height: 1080 },
      [1920, 1080],
    ],
    [
      'auto keeps at least 2 × 2',
      { clientWidth: 0.4, clientHeight: 0.2, devicePixelRatio: 1, maxTextureSize: 8192, height: null },
      [2, 2],
    ],
  ] as const)('%s', (_n, input, [w, h]) => {
    expect(computeRenderSize(input)).toEqual({ width: w, height: h });
  });
});

describe('engine clock', () => {
  it('starts with 0.016 s, advances by dt × speed, caps dt at 0.1 s and treats a missing speed as 1', () => {
    const c = new EngineClock();
    c.tick(5000, { speed: 1 });
    expect(c.dt).toBeCloseTo(0.016);
    expect(c.phase).toBeCloseTo(0.016);
    c.tick(5050, { speed: 2 }); // +0.1
    expect(c.phase).toBeCloseTo(0.116);
    c.tick(65050, { speed: 1 });
    expect(c.dt).toBeCloseTo(0.1); // a minute-long pause counts as 0.1 s
    expect(c.phase).toBeCloseTo(0.216);
    c.tick(65060, { speed: 0 });
    expect(c.phase).toBeCloseTo(0.216);
    c.tick(65080, undefined);
    expect(c.phase).toBeCloseTo(0.236);
  });
});

describe('uniform mapping', () => {
  it('passes the parameters through at rest and folds the transition terms in', () => {
    const u = effectUniforms(3, 64, 36, DEFAULT_PARAMS, SILENT_AUDIO);
    expect(u).toMatchObject({
      uTime: 3,
      uResolution: [64, 36],
      uSpeed: 1,
      uIntensity: 0.7,
      uHue: 0.5,
      uReactivity: 0.7,
      uColorMode: 3,
      uBlend: 0.3,
      uZoom: 1,
      uWarp: 0.3,
      uKaleido: 0,
      uComplexity: 0.5,
      uSaturation: 1,
      uContrast: 1,
      uExposure: 1,
    });
    const t = effectUniforms(0, 2, 2, { ...DEFAULT_PARAMS, warp: 0.8 }, SILENT_AUDIO, {
      zoom: 1.5,
      hue: 0.25,
      intensity: 0.5,
      warp: 0.5,
    });
    expect(t).toMatchObject({ uZoom: 1.5, uHue: 0.75, uIntensity: 0.35, uWarp: 1 });
  });

  it.each([
    ['ice', 10],
    ['mono', 4],
    ['not-a-mode', 0],
  ])('colour mode %s → index %i', (id, index) => {
    expect(effectUniforms(0, 2, 2, { ...DEFAULT_PARAMS, colorMode: id }, SILENT_AUDIO).uColorMode).toBe(index);
  });
});
