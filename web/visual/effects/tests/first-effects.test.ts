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

  it('reports build failures with the WebGL texts and frees programs on dispose', async () => {
    expect(await vh.buildError('void main() { gl_FragColor = vec4(nope); }')).toMatch(/^WebGL: shader compile error: .*nope/s);
    // compiles alone, but reads a varying the shared vertex stage never writes
    expect(await vh.buildError('precision mediump float; varying vec2 vMissing; void main() { gl_FragColor = vec4(vMissing, 0.0, 1.0); }')).toMatch(
      /^WebGL: program link error: /,
    );
    expect(await vh.buildError('precision mediump float; void main() { gl_FragColor = vec4(1.0); }')).toBeNull();
    expect(await vh.programAfterDispose()).toEqual({ before: true, after: false });
  });

  it('fractal at the defaults shows escape bands over most of the screen, not a flat field', async () => {
    for (const t of [0, 2.5, 7]) {
      const px = await vh.renderEffect('fractal', 96, 54, { uTime: t });
      // no single colour (quantised to 16 levels a channel) covers more than a third of the screen
      const counts = new Map<number, number>();
      for (let i = 0; i < px.data.length; i += 4) {
        const key = ((px.data[i] >> 4) << 8) | ((px.data[i + 1] >> 4) << 4) | (px.data[i + 2] >> 4);
        counts.set(key, (counts.get(key) ?? 0) + 1);
      }
      expect(Math.max(...counts.values()) / (96 * 54), `t=${t}`).toBeLessThan(1 / 3);
      expect(px.distinctColours(), `t=${t}`).toBeGreaterThan(20);
    }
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
