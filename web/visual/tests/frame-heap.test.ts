// The frame loop allocates nothing: a real renderer in Chromium draws a keyed image layer under
// two effect layers (both with uniforms of their own worked out each frame), with the analog
// rack off and then with every module on, and the JS heap must not grow across hundreds of
// frames once the code is warm. The new space is made big enough that no collection runs during
// a count, so every byte a frame leaves behind shows up.
// The figure is bytes, not time: a loaded machine makes the run slower, not the figure larger.
import type { CDPSession } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type { AnalogRack } from '../../model/analogRack';
import { makeLayer, type Layer } from '../../model/layers';
import { DEFAULT_PARAMS } from '../../model/params';
import { browserForFile } from '../../../tests/support/browser-for-file';
import { VisualHarness } from './render-client';

let vh: VisualHarness;
let cdp: CDPSession;
browserForFile(
  async (site, browser) => {
    vh = await VisualHarness.open(browser, site);
    cdp = await vh.page.context().newCDPSession(vh.page);
  },
  () => ['--js-flags=--min-semi-space-size=64 --max-semi-space-size=64'],
);

const COUNTED = 600;
/** Whole milliseconds: a fractional time would be one more number the test itself makes per frame. */
const STEP_MS = 17;
/** Bytes a frame may leave, averaged: the harness's own call and the renderer's once-a-second bookkeeping, spread over the frames. */
const BOUND = 16;
const RACK_ON: Partial<AnalogRack> = {
  enabled: true,
  mix: 0.6,
  glide: 0.3,
  enhancerEnabled: true,
  mixerEnabled: true,
  mixerSourceB: 'camera',
  mixerMode: 'wipe-radial',
  feedbackEnabled: true,
  dirtyEnabled: true,
  crtEnabled: true,
  crtIntensity: 0.7,
};
const call = <T>(h: string, fn: string, ...args: unknown[]): Promise<T> =>
  vh.page.evaluate(([h, fn, args]) => (window as any)[h as string][fn as string](...(args as unknown[])), [
    h,
    fn,
    args,
  ] as const) as Promise<T>;

let clock = 0;
async function frames(n: number): Promise<void> {
  await call('rackHarness', 'frames', clock, n, STEP_MS);
  clock += n * STEP_MS;
}
const heapUsed = async () => (await cdp.send('Runtime.getHeapUsage')).usedSize;

/**
 * Heap bytes left per frame over COUNTED frames, the least of three counts. Each count follows a
 * forced collection and a few hundred uncounted frames (code the collection dropped is made again
 * there); a count that catches the optimising compiler finishing some code reads high, so the
 * least of three is the loop's own figure.
 */
async function bytesPerFrame(): Promise<number> {
  let least = Infinity;
  for (let i = 0; i < 3; i++) {
    await cdp.send('HeapProfiler.collectGarbage');
    await frames(200);
    const before = await heapUsed();
    await frames(COUNTED);
    least = Math.min(least, ((await heapUsed()) - before) / COUNTED);
  }
  return least;
}

describe('the frame loop', () => {
  it.each([
    ['rack off', {}, 4, false],
    ['every rack module on, gliding towards new values, mapped to corners, with a caption', RACK_ON, 10, true],
  ] as const)('allocates nothing per frame: %s', async (name, over, passes, mappedWithCaption) => {
    const e = await vh.engine(96, 54);
    const image = await call<string>('mediaHarness', 'imageUrl', 16, 9, [200, 40, 10]);
    const layers: Layer[] = [
      await call<Layer>('mediaHarness', 'imageLayer', image, 16, 9, {
        fit: 'cover',
        chromaEnabled: true,
        chromaThreshold: 0.35,
      }),
      makeLayer('particles', { blendMode: 'screen', opacity: 0.7 }),
      makeLayer('enxame-cromado', { blendMode: 'add', opacity: 0.5 }),
    ];
    await e.set({
      params: { ...DEFAULT_PARAMS, speed: 1.3 },
      layers,
      audio: { bass: 0.5, mid: 0.3, treble: 0.2, volume: 0.4, spectrum: [] },
    });
    expect(await call('mediaHarness', 'settle')).toBe(true);
    if (mappedWithCaption)
      await vh.page.evaluate(() => {
        const engine = window.visualHarness.currentEngine();
        engine.setKeystone({ tl: [0.05, 0.1], tr: [0.9, 0.02], bl: [0.1, 0.95], br: [0.97, 0.9] });
        engine.setKeystoneEnabled(true);
        engine.setCaption({ text: 'Boa noite', position: 'bottom', size: 0.5, color: '#ffffff' });
      });
    await call('rackHarness', 'set', { ...over, glide: 0 });
    await frames(800); // warm: the optimising compiler has run
    // a new target to glide to, with a glide long enough to last through the counts
    await call('rackHarness', 'set', { ...over, glide: 30, mixerPosition: 0.7, gamma: 1.3, feedbackZoom: 1.05 });
    const perFrame = await bytesPerFrame();
    console.log(`[frame-heap] ${name}: ${perFrame.toFixed(1)} bytes per frame`);
    expect(await call('rackHarness', 'passes')).toBe(passes);
    expect(perFrame).toBeLessThan(BOUND);
  });
});
