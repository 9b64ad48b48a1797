// The analog rack through the real renderer in Chromium: passes skipped when off, feedback
// decay, freeze and reset, enhancer values, the camera mixer, the CRT's edges and grain over a
// long show, and the glide.
import { beforeAll, describe, expect, it } from 'vitest';
import type { AnalogRack } from '../../../model/analogRack';
import { makeLayer, type Layer } from '../../../model/layers';
import { DEFAULT_PARAMS } from '../../../model/params';
import { harnessForFile } from '../../tests/harness-for-file';
import type { EngineHandle, VisualHarness } from '../../tests/render-client';

let vh: VisualHarness;
harnessForFile((h) => (vh = h));

type Rgb = [number, number, number];
const W = 64;
const H = 36;
const still = { ...DEFAULT_PARAMS, speed: 0 };
// every CRT effect at zero, so single ones can be switched on
const BARE_CRT: Partial<AnalogRack> = {
  scanlines: 0,
  curvature: 0,
  vignette: 0,
  lumaNoise: 0,
  chromaNoise: 0,
  chromaAberration: 0,
  ghosting: 0,
  tapeJitter: 0,
  trackingLines: 0,
  halation: 0,
  chromaBleed: 0,
};

const page = () => vh.page;
const call = <T>(h: 'rackHarness' | 'mediaHarness', fn: string, ...args: unknown[]): Promise<T> =>
  page().evaluate(([h, fn, args]) => (window as any)[h as string][fn as string](...(args as unknown[])), [
    h,
    fn,
    args,
  ] as const) as Promise<T>;
const rack = <T>(fn: string, ...args: unknown[]) => call<T>('rackHarness', fn, ...args);
const media = <T>(fn: string, ...args: unknown[]) => call<T>('mediaHarness', fn, ...args);

const solid: Record<string, Layer> = {};
async function solidLayer(rgb: Rgb): Promise<Layer> {
  const key = rgb.join(',');
  if (!solid[key])
    solid[key] = await media<Layer>('imageLayer', await media<string>('imageUrl', 16, 9, rgb), 16, 9, {
      fit: 'stretch',
    });
  return { ...solid[key], id: `${solid[key].id}-${Math.random()}` };
}

/** A renderer showing one flat colour, with the rack `over` the defaults. */
async function flat(rgb: Rgb, over: Partial<AnalogRack> = {}): Promise<EngineHandle> {
  const e = await vh.engine(W, H);
  await e.set({ params: still, layers: [await solidLayer(rgb)] });
  expect(await media('settle')).toBe(true);
  await rack('set', over);
  return e;
}

const near = (a: number[], b: number[], tol: number) => b.every((v, i) => Math.abs(a[i] - v) <= tol);

describe('a fresh renderer', () => {
  it('shows exactly the composite on its first frame, with the default rack handed over or not', async () => {
    for (const handOver of [false, true]) {
      const e = await vh.engine(W, H);
      await e.set({ params: still, layers: [makeLayer('fractal')] });
      if (handOver) await rack('set', {});
      const first = await e.frame(0);
      const direct = await vh.renderEffect('fractal', W, H, { uTime: 0.016 * 0 });
      expect(first.meanDiff(direct)).toBeLessThan(0.5);
      expect(await rack('passes')).toBe(2); // the layer, then the composite straight onto the screen
    }
  });
});

describe('pass counts', () => {
  const on = { enabled: true, glide: 0 };
  it.each([
    ['rack off: the composite draws onto the screen', {}, 1, 2],
    ['rack off, two layers', {}, 2, 3],
    ['rack on with no module', on, 1, 3],
    ['enhancer', { ...on, enhancerEnabled: true }, 1, 4],
    ['mixer with no source B', { ...on, mixerEnabled: true }, 1, 3],
    ['mixer on the camera', { ...on, mixerEnabled: true, mixerSourceB: 'camera' }, 1, 4],
    ['feedback', { ...on, feedbackEnabled: true }, 1, 4],
    ['frozen feedback', { ...on, feedbackEnabled: true, feedbackFreeze: true }, 1, 3],
    ['dirty mix', { ...on, dirtyEnabled: true }, 1, 4],
    ['CRT in place of the copy', { ...on, crtEnabled: true }, 1, 3],
    ['CRT at intensity 0 is a plain copy', { ...on, crtEnabled: true, crtIntensity: 0 }, 1, 3],
    ['half mix without CRT: the crossfade replaces the copy', { ...on, mix: 0.5, enhancerEnabled: true }, 1, 4],
    ['half mix with CRT', { ...on, mix: 0.5, crtEnabled: true }, 1, 4],
    [
      'everything on',
      {
        ...on,
        enhancerEnabled: true,
        mixerEnabled: true,
        mixerSourceB: 'camera',
        feedbackEnabled: true,
        dirtyEnabled: true,
        crtEnabled: true,
      },
      1,
      7,
    ],
  ] as const)('%s', async (_n, over, layers, passes) => {
    const e = await vh.engine(W, H);
    await e.set({ params: still, layers: [makeLayer('waves'), makeLayer('fractal')].slice(0, layers) });
    await rack('set', over);
    await e.frame(0);
    await e.frame(16);
    expect(await rack('passes')).toBe(passes);
  });
});

describe('feedback', () => {
  const loop = { enabled: true, glide: 0, feedbackEnabled: true, feedbackAmount: 0.9 };
  let e: EngineHandle;
  beforeAll(async () => {
    e = await flat([255, 255, 255], loop);
  });
  const goBlack = () => e.set({ layers: [{ ...makeLayer('fractal'), enabled: false }] });

  it('at 0.9 follows its decay curve down to black', async () => {
    await rack('run', 0, 30, 16);
    await goBlack();
    const seq = (await rack<number[][]>('run', 1000, 90, 16)).map((p) => p[0]);
    // each frame: 0.9 of the last, through the tone curve x / (1 + 0.15 x), half a level towards the source
    const model = [seq[0]];
    for (let i = 1; i < seq.length; i++) {
      const x = 0.9 * (model[i - 1] / 255);
      model.push(Math.round(Math.max(0, x / (1 + 0.15 * x) - 0.5 / 255) * 255));
    }
    expect(seq[0]).toBeGreaterThan(100);
    seq.forEach((v, i) => expect(Math.abs(v - model[i]), `frame ${i}`).toBeLessThanOrEqual(1));
    expect(seq.slice(-5)).toEqual([0, 0, 0, 0, 0]);
  });

  it('frozen, holds its frame; unfrozen, resumes; a reset clears it in one frame', async () => {
    await e.set({ layers: [await solidLayer([255, 255, 255])] });
    expect(await media('settle')).toBe(true);
    await rack('run', 0, 30, 16);
    await rack('set', { ...loop, feedbackFreeze: true });
    const held = (await rack<number[][]>('run', 1000, 1, 16))[0];
    await goBlack();
    const frozen = await rack<number[][]>('run', 1100, 10, 16);
    frozen.forEach((p) => expect(p).toEqual(held));
    await rack('set', loop);
    const resumed = await rack<number[][]>('run', 1300, 3, 16);
    expect(resumed[0][0]).toBeLessThan(held[0]);
    expect(resumed[2][0]).toBeLessThan(resumed[0][0]);
    await rack('resetFeedback');
    expect((await rack<number[][]>('run', 1400, 1, 16))[0]).toEqual([0, 0, 0]);
  });
});

describe('enhancer', () => {
  const g = 128 / 255;
  const byte = (v: number) => Math.round(Math.min(1, Math.max(0, v)) * 255);
  it.each([
    [
      'black and white points',
      { blackLevel: 0.2, whiteClip: 0.8 },
      [(g - 0.2) / 0.6, (g - 0.2) / 0.6, (g - 0.2) / 0.6],
    ],
    ['gamma 2', { gamma: 2 }, [g ** 0.5, g ** 0.5, g ** 0.5]],
    ['gamma below its floor counts as 0.05', { gamma: 0.01 }, [g ** 20, g ** 20, g ** 20]],
    ['per-channel gain', { rgbGainR: 1.5, rgbGainG: 0.5, rgbGainB: 1 }, [1.5 * g, 0.5 * g, g]],
    ['brightness', { brightness: -0.25 }, [g - 0.25, g - 0.25, g - 0.25]],
    ['inverted', { enhancerInvert: true, brightness: 0.1 }, [1 - g - 0.1, 1 - g - 0.1, 1 - g - 0.1]],
  ] as const)('%s', async (_n, over, want) => {
    const e = await flat([128, 128, 128], { enabled: true, glide: 0, enhancerEnabled: true, ...over });
    const px = (await e.frame(0)).at(32, 18);
    expect(near(px, want.map(byte), 1), `${px} vs ${want.map(byte)}`).toBe(true);
  });
});

describe('camera mixer', () => {
  const wipe = {
    enabled: true,
    glide: 0,
    mixerEnabled: true,
    mixerSourceB: 'camera',
    mixerMode: 'wipe-h',
    mixerPosition: 0.5,
    mixerSoftness: 0,
  };
  const camera: Layer = { ...makeLayer('fractal'), kind: 'camera', src: 'camera', fit: 'stretch' };

  it('a horizontal wipe at 0.5 shows the camera on the left half and the picture on the right', async () => {
    await media('installColourCamera', [0, 0, 255]);
    const e = await vh.engine(W, H);
    await e.set({ params: still, layers: [await solidLayer([255, 0, 0]), camera] });
    expect(await media('settle')).toBe(true);
    await rack('set', wipe);
    await e.frame(0);
    const px = await e.frame(16);
    expect(near(px.at(5, 18), [0, 0, 255], 3)).toBe(true);
    expect(near(px.at(58, 18), [255, 0, 0], 3)).toBe(true); // the camera layer is not also blended in
    let left = 0;
    for (let x = 0; x < W; x++) if (px.at(x, 18)[2] > 128) left++;
    expect(left).toBe(W / 2);
    await media('dropCamera');
  });

  it.each(['cut', 'crossfade', 'wipe-h', 'wipe-v', 'wipe-radial', 'luma', 'chroma'])(
    'without a ready camera, %s leaves the picture unchanged',
    async (mode) => {
      await media('dropCamera');
      const e = await vh.engine(W, H);
      await e.set({ params: still, layers: [await solidLayer([40, 200, 90]), camera] });
      await rack('set', { ...wipe, mixerMode: mode, mixerPosition: 0.7, mixerSoftness: 0.2 });
      await e.frame(0);
      const px = await e.frame(16);
      for (const x of [2, 32, 60]) expect(near(px.at(x, 18), [40, 200, 90], 1)).toBe(true);
    },
  );
});

describe('CRT', () => {
  it('blacks the corners outside the curve, dosed by the intensity, and leaves the centre alone', async () => {
    for (const [intensity, corner] of [
      [1, 0],
      [0.5, 100],
    ] as const) {
      const e = await flat([200, 200, 200], {
        enabled: true,
        glide: 0,
        crtEnabled: true,
        ...BARE_CRT,
        curvature: 1,
        crtIntensity: intensity,
      });
      const px = await e.frame(0);
      expect(Math.abs(px.at(0, 0)[0] - corner)).toBeLessThanOrEqual(1);
      expect(Math.abs(px.at(W - 1, H - 1)[0] - corner)).toBeLessThanOrEqual(1);
      expect(near(px.at(32, 18), [200, 200, 200], 1)).toBe(true);
    }
  });

  it('grain is as lively three hours into the show as in its first seconds', async () => {
    const e = await flat([128, 128, 128], {
      enabled: true,
      glide: 0,
      crtEnabled: true,
      ...BARE_CRT,
      crtIntensity: 1,
      lumaNoise: 0.5,
    });
    await e.frame(0);
    const early = await e.frame(10_000);
    const early2 = await e.frame(10_033);
    const late = await e.frame(3 * 3600_000);
    const late2 = await e.frame(3 * 3600_000 + 33);
    expect(early.lumaSpread()).toBeGreaterThan(20);
    expect(late.lumaSpread()).toBeGreaterThan(0.8 * early.lumaSpread());
    // and it still changes from frame to frame
    expect(late2.meanDiff(late)).toBeGreaterThan(0.5 * early2.meanDiff(early));
  });
});

describe('glide', () => {
  it('moves by 1 − e^(−dt/glide) each frame, fades the rack out before leaving the chain, and jumps below 5 ms', async () => {
    const e = await flat([128, 128, 128], { enabled: true, enhancerEnabled: true, brightness: 0, glide: 0.12 });
    await e.frame(0);
    await rack('set', { enabled: true, enhancerEnabled: true, brightness: 1, glide: 0.12 });
    for (let n = 1; n <= 5; n++) {
      await e.frame(n * 50);
      const b = (await rack<AnalogRack>('state')).brightness;
      expect(b).toBeCloseTo(1 - Math.exp((-n * 0.05) / 0.12), 4);
    }
    // switching the rack off: the mix fades and the chain stays until it is below 0.002
    await rack('set', { enabled: false, enhancerEnabled: true, brightness: 1, glide: 0.12 });
    let t = 300;
    let stillOn = 0;
    for (; t < 2300; t += 50) {
      await e.frame(t);
      if ((await rack<AnalogRack>('state')).enabled) stillOn += 50;
      else break;
    }
    expect(stillOn).toBeGreaterThanOrEqual(700);
    expect(stillOn).toBeLessThanOrEqual(800);
    expect(await rack('passes')).toBe(2);
    await rack('set', { enabled: true, enhancerEnabled: true, brightness: 1, glide: 0.004 });
    await e.frame(t + 16);
    expect(await rack<AnalogRack>('state')).toMatchObject({ enabled: true, mix: 1, brightness: 1 });
  });
});
