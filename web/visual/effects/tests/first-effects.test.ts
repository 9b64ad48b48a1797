import type { Browser } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, startSite, type Site } from '../../../../tests/support/browser';
import { PRESETS } from '../../catalog';
import { VisualHarness } from '../../tests/render-client';

const FIRST_EIGHT = ['waves', 'fractal', 'glitch', 'neon-liquid', 'sacred-geometry', 'particles', 'cyber-tunnel', 'fractal-cathedral'];
const W = 64;
const H = 36;

let site: Site;
let browser: Browser;
let vh: VisualHarness;

beforeAll(async () => {
  site = await startSite();
  browser = await launchChromium();
  vh = await VisualHarness.open(browser, site);
});
afterAll(async () => {
  await browser?.close();
  await site?.close();
});

describe('effect programs', () => {
  it('every catalogue effect that has a file compiles and links, and the first eight all have one', async () => {
    const result = await vh.compileAll();
    expect(Object.keys(result)).toEqual(PRESETS.map((p) => p.id));
    for (const id of FIRST_EIGHT) expect(result[id], id).toBeNull();
    // Effects not written yet report a missing program; anything else is a build failure.
    const failed = Object.entries(result).filter(([, err]) => err !== null && !err.includes('no program for effect'));
    expect(failed).toEqual([]);
  });

  describe.each(FIRST_EIGHT)('%s', (id) => {
    it('paints a non-flat picture at the defaults, reacts to bass, freezes at speed 0 but still reacts to audio', async () => {
      const t1 = 3.7;
      const base = await vh.renderEffect(id, W, H, { uTime: t1 });
      expect(base.lumaSpread()).toBeGreaterThan(4);
      expect(base.distinctColours()).toBeGreaterThan(4);

      const bass = await vh.renderEffect(id, W, H, { uTime: t1, uBass: 1 });
      expect(bass.meanDiff(base)).toBeGreaterThan(1);

      // uTime is the engine phase: at speed 0 it stops, so two frames at the same phase agree,
      // and a later phase changes the picture.
      const later = await vh.renderEffect(id, W, H, { uTime: t1 + 0.9 });
      expect(later.meanDiff(base)).toBeGreaterThan(1);
      const again = await vh.renderEffect(id, W, H, { uTime: t1 });
      expect(again.meanDiff(base)).toBe(0);
    });
  });
});
