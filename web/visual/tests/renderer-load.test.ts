// The renderer under load, in Chromium with frames driven by the test: the adaptive scale and
// what it sizes, the memory of targets no pass uses, and effects that cannot be built.
import { describe, expect, it } from 'vitest';
import { makeLayer } from '../../model/layers';
import { PRESETS } from '../../model/catalog';
import { DEFAULT_PARAMS } from '../../model/params';
import { VisualHarness } from './render-client';
import { harnessForFile } from './harness-for-file';

let vh: VisualHarness;
harnessForFile((h) => (vh = h));

type Stats = {
  scale: number;
  fps: number;
  width: number;
  height: number;
  layerWidth: number;
  layerHeight: number;
  canvasWidth: number;
  canvasHeight: number;
  texels: number;
  failures: string[];
  compiles: number;
};
const stats = () => vh.page.evaluate(() => window.visualHarness.engineStats()) as Promise<Stats>;
const tune = (o: { renderHeight?: number | null; adaptive?: boolean; hold?: boolean }) =>
  vh.page.evaluate((o) => window.visualHarness.engineTune(o), o);
const run = (from: number, step: number, count: number) =>
  vh.page.evaluate(([f, s, c]) => window.visualHarness.engineRun(f, s, c), [from, step, count] as const);
const still = { ...DEFAULT_PARAMS, speed: 0 };

describe('adaptive resolution in the renderer', () => {
  // Frames are timed by the test; no layer is drawn while only the sizes matter, so software GL
  // on a busy machine keeps up. A 480×270 box with a 360-line output (640×360).
  it('off: the drawing buffer is the output size however slow the frames', async () => {
    const e = await vh.engine(480, 270);
    await e.set({ params: still, layers: [] });
    await tune({ renderHeight: 360, adaptive: false });
    await run(0, 200, 30); // 5 frames a second for 6 s
    expect(await stats()).toMatchObject({ canvasWidth: 640, canvasHeight: 360, layerWidth: 640, scale: 1 });
  });

  it('on, shown only: draws no more than the box shows and lowers on slow frames to the floor; off gives the output back', async () => {
    const e = await vh.engine(480, 270);
    await e.set({ params: still, layers: [] });
    await tune({ renderHeight: 360, adaptive: true });
    await run(0, 16, 2);
    expect(await stats()).toMatchObject({ canvasWidth: 480, canvasHeight: 270, scale: 1 });
    await run(100, 200, 15);
    const slow = await stats();
    expect(slow.scale).toBeLessThan(1);
    expect(slow.canvasHeight).toBe(240); // the floor keeps 240 lines
    expect([slow.layerWidth, slow.layerHeight]).toEqual([slow.canvasWidth, slow.canvasHeight]);
    await tune({ adaptive: false });
    expect(await stats()).toMatchObject({ canvasWidth: 640, canvasHeight: 360, layerWidth: 640, scale: 1 });
  });

  it('on while captured: the canvas keeps the output size, only the layers draw smaller, and the picture is whole', async () => {
    const e = await vh.engine(160, 90);
    await e.set({ params: still, layers: [] });
    await tune({ renderHeight: 360, adaptive: true, hold: true });
    try {
      const t = await run(0, 200, 15);
      await e.set({ layers: [makeLayer('waves')] });
      await run(t, 200, 1);
      const s = await stats();
      expect([s.canvasWidth, s.canvasHeight]).toEqual([640, 360]);
      expect(s.scale).toBeLessThan(1);
      expect(s.layerHeight).toBe(240);
      // the smaller layer is stretched over the whole output: no black border anywhere
      const px = await vh.page.evaluate(() => {
        const g = window.visualHarness.currentEngine().gl;
        return [
          [1, 1],
          [638, 1],
          [1, 358],
          [638, 358],
          [320, 180],
        ].map(([x, y]) => {
          const p = new Uint8Array(4);
          g.readPixels(x, y, 1, 1, g.RGBA, g.UNSIGNED_BYTE, p);
          return p[0] + p[1] + p[2];
        });
      });
      expect(px.every((v) => v > 0)).toBe(true);
    } finally {
      await tune({ hold: false });
    }
  });
});

describe('target memory', () => {
  it('holds full-size storage only for the targets a pass draws into, and gives it back when they fall idle', async () => {
    const e = await vh.engine(80, 45);
    await e.set({ params: still, layers: [makeLayer('waves')] });
    const px = 80 * 45;
    let t = await run(0, 16, 3);
    // one layer with the rack off: the layer target only (the composite draws onto the screen)
    expect((await stats()).texels).toBe(px + 8);
    await vh.page.evaluate(() =>
      window.visualHarness.currentEngine().setAnalogConfig({
        ...window.visualHarness.currentEngine().rackState,
        enabled: true,
        glide: 0,
        feedbackEnabled: true,
        feedbackAmount: 0.5,
      }),
    );
    t = await run(t, 16, 3);
    // now the composite and both feedback targets too
    expect((await stats()).texels).toBe(4 * px + 5);
    await e.set({ layers: [makeLayer('waves'), makeLayer('fractal')] });
    await vh.page.evaluate(() =>
      window.visualHarness
        .currentEngine()
        .setAnalogConfig({ ...window.visualHarness.currentEngine().rackState, enabled: false, glide: 0 }),
    );
    t = await run(t, 16, 3);
    expect((await stats()).texels).toBe(5 * px + 4); // nothing freed yet
    await run(t, 100, 40);
    expect((await stats()).texels).toBe(2 * px + 7); // the rack's targets gave their storage back
  });
});

describe('effects that cannot be built', () => {
  it('an unknown id and a program that fails to compile leave their layers transparent, are reported once and never built again', async () => {
    const e = await vh.engine(80, 45);
    await e.set({ params: still, layers: [makeLayer('waves')] });
    const alone = await e.frame(0);
    await vh.page.evaluate(() => {
      const w = window as any;
      w.__reports = [];
      const error = console.error.bind(console);
      console.error = (...a: unknown[]) => {
        if (String(a[0]).startsWith('[visual]')) w.__reports.push(String(a[0]));
        else error(...a);
      };
      window.visualHarness.breakEffect('fractal');
    });
    await e.set({
      layers: [
        makeLayer('waves'),
        { ...makeLayer('tunnel'), preset: 'nao-existe', opacity: 1, blendMode: 'normal' },
        { ...makeLayer('fractal'), opacity: 1, blendMode: 'normal' },
      ],
    });
    const first = await e.frame(16);
    const compilesAfterFirst = (await stats()).compiles;
    for (let t = 32; t < 320; t += 16) await run(t, 16, 1);
    const later = await e.frame(320);
    const s = await stats();
    expect(s.failures.sort()).toEqual(['fractal', 'nao-existe']);
    expect(s.compiles).toBe(compilesAfterFirst); // nothing compiled again
    expect(await vh.page.evaluate(() => (window as any).__reports.length)).toBe(2);
    // the working layer is the whole picture, frame after frame
    expect(first.meanDiff(alone)).toBeLessThan(1);
    expect(later.meanDiff(alone)).toBeLessThan(1);
  });
});

describe('effects built ahead of their first use', () => {
  it('a running renderer builds the whole catalogue in idle time, so the first pick of a heavy effect compiles nothing', async () => {
    const e = await vh.engine(64, 36);
    await e.set({ params: still, layers: [] });
    await vh.page.evaluate(() => window.visualHarness.engineStart());
    // nothing is built before the renderer has had idle time
    expect(await vh.page.evaluate(() => window.visualHarness.engineBuilt())).toEqual([]);
    // one effect at a time, a few hundred ms apart: the catalogue takes a while on software GL
    await expect
      .poll(() => vh.page.evaluate(() => window.visualHarness.engineBuilt().length), {
        timeout: 120_000,
        interval: 500,
      })
      .toBe(PRESETS.length);
    await vh.page.evaluate(() => {
      window.visualHarness.currentEngine().stop();
      window.visualHarness.countCompiles();
    });
    await e.set({ layers: [makeLayer('enxame-cromado')] });
    const picked = await e.frame(100_000);
    expect((await stats()).compiles).toBe(0);
    expect((await stats()).failures).toEqual([]);
    expect(picked.lumaSpread()).toBeGreaterThan(2); // it drew its picture, not a cleared layer
  }, 150_000);
});
