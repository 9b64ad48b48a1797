import { describe, expect, it } from 'vitest';
import { PRESETS } from '../../../model/catalog';
import { VisualHarness, type Pixels } from '../../tests/render-client';
import { harnessForFile } from '../../tests/harness-for-file';

const FIRST_EIGHT = [
  'waves',
  'fractal',
  'glitch',
  'neon-liquid',
  'sacred-geometry',
  'particles',
  'cyber-tunnel',
  'fractal-cathedral',
];
const W = 64;
const H = 36;

let vh: VisualHarness;
harnessForFile((h) => (vh = h));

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
    expect(await vh.buildError('void main() { gl_FragColor = vec4(nope); }')).toMatch(
      /^WebGL: shader compile error: .*nope/s,
    );
    // compiles alone, but reads a varying the shared vertex stage never writes
    expect(
      await vh.buildError(
        'precision mediump float; varying vec2 vMissing; void main() { gl_FragColor = vec4(vMissing, 0.0, 1.0); }',
      ),
    ).toMatch(/^WebGL: program link error: /);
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

  describe('symmetry follows intensity', () => {
    /** Bilinear luma at centred coordinates (uv units: picture height = 1). */
    const lumaAt = (px: Pixels, u: number, v: number) => {
      const S = px.height;
      const x = u * S + S / 2 - 0.5;
      const y = v * S + S / 2 - 0.5;
      const x0 = Math.floor(x);
      const y0 = Math.floor(y);
      const l = (xx: number, yy: number) => {
        const [r, g, b] = px.at(xx, yy);
        return 0.299 * r + 0.587 * g + 0.114 * b;
      };
      const fx = x - x0;
      const fy = y - y0;
      return (
        (l(x0, y0) * (1 - fx) + l(x0 + 1, y0) * fx) * (1 - fy) +
        (l(x0, y0 + 1) * (1 - fx) + l(x0 + 1, y0 + 1) * fx) * fy
      );
    };
    /** Mean luma change when the picture is turned by 2π / n about its centre. */
    const turnError = (px: Pixels, n: number) => {
      let sum = 0;
      let count = 0;
      for (const r of [0.3, 0.36, 0.42, 0.48])
        // away from the fine rings at the centre
        for (let k = 0; k < 90; k++) {
          const a = (k / 90) * 2 * Math.PI;
          const b = a + (2 * Math.PI) / n;
          sum += Math.abs(lumaAt(px, r * Math.cos(a), r * Math.sin(a)) - lumaAt(px, r * Math.cos(b), r * Math.sin(b)));
          count++;
        }
      return sum / count;
    };

    it.each([
      [0, 6],
      [0.5, 12],
      [1, 18],
    ])('sacred-geometry at intensity %s repeats %s times around the centre', async (intensity, n) => {
      const px = await vh.renderEffect('sacred-geometry', 128, 128, { uTime: 1.3, uIntensity: intensity });
      const fits = turnError(px, n);
      // a turn by a slice of a different count does not map the picture onto itself
      for (const wrong of [n - 1, n + 1])
        expect(fits, `${n} against ${wrong}`).toBeLessThan(turnError(px, wrong) * 0.5);
    });

    it.each([
      [0, 6],
      [0.5, 9],
      [1, 12],
    ])('cyber-tunnel at intensity %s draws %s facet lines', async (intensity, n) => {
      // the lines are thin: count the bright crossings on a circle of a large picture
      const px = await vh.renderEffect('cyber-tunnel', 384, 384, { uTime: 1.3, uIntensity: intensity });
      const profile = Array.from({ length: 2880 }, (_, k) => {
        const a = (k / 2880) * 2 * Math.PI;
        return lumaAt(px, 0.46 * Math.cos(a), 0.46 * Math.sin(a));
      });
      const lo = Math.min(...profile);
      const mid = lo + (Math.max(...profile) - lo) / 2;
      let crossings = 0;
      profile.forEach((v, k) => {
        if (v > mid && profile[(k + profile.length - 1) % profile.length] <= mid) crossings++;
      });
      expect(crossings).toBe(n);
    });
  });

  it('particles keeps its overall brightness from complexity 0 (6 layers) to 1 (14 layers)', async () => {
    const mean = (px: Pixels) => {
      let s = 0;
      for (let i = 0; i < px.data.length; i += 4)
        s += 0.299 * px.data[i] + 0.587 * px.data[i + 1] + 0.114 * px.data[i + 2];
      return s / (px.data.length / 4);
    };
    const sparse = await vh.renderEffect('particles', 128, 72, { uTime: 2, uComplexity: 0 });
    const dense = await vh.renderEffect('particles', 128, 72, { uTime: 2, uComplexity: 1 });
    expect(sparse.meanDiff(dense)).toBeGreaterThan(2); // different pictures
    expect(Math.abs(mean(sparse) - mean(dense)) / mean(dense)).toBeLessThan(0.2);
  });
});
