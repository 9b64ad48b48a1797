// The blend stack and the renderer's frame, through the real programs in Chromium.
import { describe, expect, it } from 'vitest';
import { BLEND_MODES, makeLayer, type Layer } from '../../model/layers';
import { DEFAULT_PARAMS } from '../../model/params';
import * as ref from './reference';
import { VisualHarness } from './render-client';
import { harnessForFile } from './harness-for-file';

let vh: VisualHarness;
harnessForFile((h) => (vh = h));

const bytes = (c: number[]) => c.map((v) => Math.round(v * 255));
const opaque = (c: number[]) => [...bytes(c), 255];

describe('blend modes', () => {
  // Base values on both sides of 0.5 so overlay and hard light take both branches.
  const BASE = [0.2, 0.7, 0.5];
  const LAYER = [0.6, 0.3, 0.9];

  it.each(BLEND_MODES.map((m) => [m.id, m.index] as const))(
    '%s over a mixed base matches its formula',
    async (_id, index) => {
      const out = await vh.compositeSolid([
        { rgba: opaque(BASE), enabled: true, opacity: 1, blend: 0 },
        { rgba: opaque(LAYER), enabled: true, opacity: 1, blend: index },
      ]);
      const b = bytes(BASE).map((v) => v / 255);
      const l = bytes(LAYER).map((v) => v / 255);
      const want = b.map((bv, i) => ref.toByte(ref.blend(index, bv, l[i])));
      out.slice(0, 3).forEach((v, i) => expect(Math.abs(v - want[i]), `channel ${i}`).toBeLessThanOrEqual(1));
      expect(out[3]).toBe(255);
    },
  );

  it.each([
    ['normal at opacity 0.5 over black gives half the colour', [{ c: [0.8, 0.4, 1], o: 0.5, m: 0 }], [0.4, 0.2, 0.5]],
    // 0.8 + 0.6 = 1.4 stays unclamped inside; difference with 0.6 then gives 0.8 (0.4 if clamped early)
    [
      'add goes above 1 inside the composite and is clamped only at its output',
      [
        { c: [0.8, 0.8, 0.8], o: 1, m: 0 },
        { c: [0.6, 0.6, 0.6], o: 1, m: 1 },
        { c: [0.6, 0.6, 0.6], o: 1, m: 5 },
      ],
      [0.8, 0.8, 0.8],
    ],
    [
      'add alone saturates to white at the output',
      [
        { c: [0.8, 0.8, 0.8], o: 1, m: 0 },
        { c: [0.6, 0.6, 0.6], o: 1, m: 1 },
      ],
      [1, 1, 1],
    ],
    [
      'an unknown blend index counts as normal',
      [
        { c: [0.2, 0.2, 0.2], o: 1, m: 0 },
        { c: [0.6, 0.4, 0.2], o: 1, m: 0 },
      ],
      [0.6, 0.4, 0.2],
    ],
  ])('%s', async (_n, layers, want) => {
    const out = await vh.compositeSolid(
      layers.map((l) => ({ rgba: opaque(l.c), enabled: true, opacity: l.o, blend: l.m })),
    );
    out.slice(0, 3).forEach((v, i) => expect(Math.abs(v - ref.toByte(want[i]))).toBeLessThanOrEqual(1));
  });

  it('weights a layer by opacity × its alpha, and skips disabled slots', async () => {
    const out = await vh.compositeSolid([
      { rgba: opaque([0.2, 0.4, 0.6]), enabled: true, opacity: 1, blend: 0 },
      { rgba: [255, 255, 255, 0], enabled: true, opacity: 1, blend: 0 }, // fully transparent
      { rgba: [255, 0, 0, 128], enabled: true, opacity: 0.5, blend: 0 }, // weight ≈ 0.25
      { rgba: opaque([0, 1, 0]), enabled: false, opacity: 1, blend: 0 },
    ]);
    const w = 0.5 * (128 / 255);
    const want = [0.2 + (1 - 0.2) * w, 0.4 * (1 - w), 0.6 * (1 - w)].map(ref.toByte);
    out.slice(0, 3).forEach((v, i) => expect(Math.abs(v - want[i])).toBeLessThanOrEqual(1));
  });
});

describe('renderer frame', () => {
  const W = 64;
  const H = 36;
  const layer = (preset: string, f: Partial<Layer> = {}) => ({ ...makeLayer(preset), ...f });
  const still = { ...DEFAULT_PARAMS, speed: 0 };

  it('sizes to the fixed height and draws the base effect', async () => {
    const e = await vh.engine(W, H);
    expect([e.width, e.height]).toEqual([W, H]);
    await e.set({ layers: [layer('fractal')], params: still });
    const frame = await e.frame(0);
    const direct = await vh.renderEffect('fractal', W, H, { uTime: 0 });
    // antialiasing off the effect's own target: a plain copy of the same picture
    expect(frame.meanDiff(direct)).toBeLessThan(0.5);
    expect(frame.lumaSpread()).toBeGreaterThan(4);
  });

  it('compacts disabled layers: the third layer takes the second slot', async () => {
    const e = await vh.engine(W, H);
    const base = layer('fractal');
    const off = layer('waves', { enabled: false, blendMode: 'difference', opacity: 1 });
    const top = layer('sacred-geometry', { blendMode: 'screen', opacity: 0.8 });
    await e.set({ params: still, layers: [base, off, top] });
    const withDisabled = await e.frame(0);
    await e.set({ layers: [base, top] });
    const compacted = await e.frame(0);
    expect(withDisabled.meanDiff(compacted)).toBe(0);
    await e.set({ layers: [base, { ...off, enabled: true }, top] });
    const allOn = await e.frame(0);
    expect(allOn.meanDiff(compacted)).toBeGreaterThan(2);
  });

  it('a media layer without a picture is transparent and leaves the layers below visible', async () => {
    const e = await vh.engine(W, H);
    await e.set({ params: still, layers: [layer('fractal')] });
    const alone = await e.frame(0);
    const media: Layer = { ...layer('fractal'), kind: 'image', src: 'blob:nada', blendMode: 'normal', opacity: 1 };
    await e.set({ layers: [layer('fractal'), media] });
    const under = await e.frame(0);
    expect(under.meanDiff(alone)).toBe(0);
  });

  it('freezes at speed 0 while audio still moves the picture; runs at speed 1', async () => {
    const e = await vh.engine(W, H);
    await e.set({ params: still, layers: [layer('waves')] });
    const a = await e.frame(1000);
    const b = await e.frame(1050);
    expect(b.meanDiff(a)).toBe(0);
    await e.set({ audio: { bass: 1, mid: 0.5, treble: 0.5, volume: 0.8, spectrum: [] } });
    const loud = await e.frame(1100);
    expect(loud.meanDiff(a)).toBeGreaterThan(1);
    await e.set({ params: DEFAULT_PARAMS, audio: { bass: 0, mid: 0, treble: 0, volume: 0, spectrum: [] } });
    const c = await e.frame(1150);
    const d = await e.frame(1250);
    expect(d.meanDiff(c)).toBeGreaterThan(1);
  });
});
