// The choreographed cut and projection mapping in Chromium: the cut's terms at chosen
// timestamps through the real store wiring, the keystone stage of the real composite pass
// against a reference of the mapping, and a real renderer fed with both.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { browserForFile } from '../../../tests/support/browser-for-file';
import type { KeystoneCorners } from '../../model/keystone';
import { makeLayer } from '../../model/layers';
import { DEFAULT_PARAMS } from '../../model/params';
import type { TransitionTerms } from '../uniforms';
import { Pixels } from './render-client';

let page: Page;
browserForFile(async (site, browser) => {
  page = await browser.newPage();
  page.on('pageerror', (e) => console.error('[output harness]', e.message));
  await page.goto(site.url + 'visual/tests/output-harness.html');
  await page.waitForFunction(() => window.outputHarnessReady === true);
});

const call = <T>(fn: string, ...args: unknown[]): Promise<T> =>
  page.evaluate(([f, a]) => (window.outputHarness as any)[f as string](...(a as unknown[])), [fn, args] as const);

// ---- reference of the cut, written apart from the page's code ------------------------------

/** y of the cubic Bézier (0,0) (0.16,1) (0.5,1) (1,1) at the curve parameter where x = s. */
function easeRef(s: number): number {
  const coord = (p1: number, p2: number, t: number) => 3 * (1 - t) ** 2 * t * p1 + 3 * (1 - t) * t * t * p2 + t ** 3;
  let lo = 0;
  let hi = 1;
  for (let i = 0; i < 60; i++) {
    const mid = (lo + hi) / 2;
    if (coord(0.16, 0.5, mid) < s) lo = mid;
    else hi = mid;
  }
  return coord(1, 1, (lo + hi) / 2);
}
const KEYS: Record<keyof TransitionTerms, [number, number, number]> = {
  // start value, settle time (s), rest value
  zoom: [1.38, 0.9, 1],
  hue: [0.16, 1.1, 0],
  intensity: [0.25, 0.55, 1],
  warp: [0.45, 0.8, 0],
};
function termsRef(t: number): TransitionTerms {
  const out = {} as TransitionTerms;
  for (const [k, [a, end, rest]] of Object.entries(KEYS))
    out[k as keyof TransitionTerms] = t >= end ? rest : a + (rest - a) * easeRef(t / end);
  return out;
}
const START: TransitionTerms = { zoom: 1.38, hue: 0.16, intensity: 0.25, warp: 0.45 };
const REST: TransitionTerms = { zoom: 1, hue: 0, intensity: 1, warp: 0 };
type Push = { at: number; terms: TransitionTerms };
const lastPush = async () => (await call<Push[]>('cutPushes')).slice(-1)[0];

function expectTerms(got: TransitionTerms | undefined, want: TransitionTerms) {
  expect(got).toBeDefined();
  for (const k of Object.keys(want) as (keyof TransitionTerms)[]) expect(got![k], k).toBeCloseTo(want[k], 4);
}

describe('choreographed cut', () => {
  it('a change of effect sends the starting terms at once; nothing moves before it', async () => {
    await call('cutReset');
    await call('cutAt', 500);
    expect(await call('cutPushes')).toEqual([]);
    await call('cutAt', 1000, { preset: 'waves' });
    const pushes = await call<Push[]>('cutPushes');
    expect(pushes).toHaveLength(1);
    expect(pushes[0].at).toBe(1000);
    expectTerms(pushes[0].terms, START);
  });

  // intensity at 0.275 s: the curve gives ≈ 0.93 where a linear ramp would give 0.625
  it.each([0.1, 0.275, 0.5, 0.7, 0.85, 1.0])('at %s s each term follows its eased segment', async (t) => {
    await call('cutReset');
    await call('cutAt', 1000, { preset: 'waves' });
    await call('cutAt', 1000 + t * 1000);
    const push = await lastPush();
    expect(push!.at).toBe(1000 + t * 1000);
    expectTerms(push!.terms, termsRef(t));
  });

  it('settles at rest after 1.1 s and stops asking for frames', async () => {
    await call('cutReset');
    await call('cutAt', 1000, { preset: 'waves' });
    for (const ms of [1300, 1900, 2100]) await call('cutAt', ms);
    expectTerms((await lastPush())!.terms, REST);
    expect(await call('cutPlaying')).toBe(false);
    const count = (await call<Push[]>('cutPushes')).length;
    await call('cutAt', 2500);
    expect(await call<Push[]>('cutPushes')).toHaveLength(count);
  });

  it('a second change 0.5 s later restarts the cut from the beginning', async () => {
    await call('cutReset');
    await call('cutAt', 1000, { preset: 'waves' });
    await call('cutAt', 1250);
    await call('cutAt', 1500, { preset: 'glitch' });
    const restart = await lastPush();
    expect(restart!.at).toBe(1500);
    expectTerms(restart!.terms, START);
    await call('cutAt', 1775);
    expectTerms((await lastPush())!.terms, termsRef(0.275));
  });

  it('with the cut switched off the effect changes and no term moves', async () => {
    await call('cutReset');
    await call('cutAt', 900, { transicaoCorte: false });
    await call('cutAt', 1000, { preset: 'waves' });
    await call('cutAt', 1300);
    expect(await call('cutPushes')).toEqual([]);
    expect(await page.evaluate(() => (globalThis as any).__prismotron.getState().preset)).toBe('waves');
  });

  it('drives the renderer: the picture jumps at the change and is back to the same frame once settled', async () => {
    const [w, h] = await call<[number, number]>('engineCreate', 64, 36);
    const still = { ...DEFAULT_PARAMS, speed: 0 };
    await call('engineSet', { layers: [makeLayer('waves')], params: still });
    await call('cutReset', true);
    const frame = async (now: number) => new Pixels(w, h, Uint8Array.from(await call<number[]>('engineFrame', now)));
    const rest = await frame(900);
    await call('cutAt', 1000, { preset: 'waves' });
    expect((await frame(1000)).meanDiff(rest)).toBeGreaterThan(10);
    await call('cutAt', 2200);
    expect((await frame(2200)).meanDiff(rest)).toBe(0);
  });
});

// ---- reference of the mapping ------------------------------------------------------------

type P = [number, number];
const PICTURE: Record<keyof KeystoneCorners, P> = { tl: [0, 0], tr: [1, 0], bl: [0, 1], br: [1, 1] };
// The shared quad's two triangles meet on the top-left – bottom-right diagonal.
const SHARED_SPLIT: (keyof KeystoneCorners)[][] = [
  ['tl', 'bl', 'br'],
  ['tl', 'br', 'tr'],
];
const OTHER_SPLIT: (keyof KeystoneCorners)[][] = [
  ['tl', 'tr', 'bl'],
  ['tr', 'br', 'bl'],
];

/** Picture position (u, v downwards) shown at screen point p, with its smallest barycentric weight. */
function pictureAt(k: KeystoneCorners, split: (keyof KeystoneCorners)[][], p: P): { uv: P; margin: number } | null {
  for (const tri of split) {
    const [a, b, c] = tri.map((n) => k[n]);
    const det = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]);
    const wb = ((p[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (p[1] - a[1])) / det;
    const wc = ((b[0] - a[0]) * (p[1] - a[1]) - (p[0] - a[0]) * (b[1] - a[1])) / det;
    const w = [1 - wb - wc, wb, wc];
    if (Math.min(...w) < -1e-9) continue;
    const uv = [0, 1].map((i) => tri.reduce((s, n, j) => s + w[j] * PICTURE[n][i], 0)) as P;
    return { uv, margin: Math.min(...w) };
  }
  return null;
}
const texel = (f: number) => 4 * Math.min(63, Math.floor(f * 64)) + 2;

/** Screen point (x right, y down, 0..1) of a pixel of a w × h picture read bottom row first. */
const screenOf = (x: number, row: number, w: number, h: number): P => [(x + 0.5) / w, 1 - (row + 0.5) / h];

const W = 96;
const H = 64;
const mapped = async (k: KeystoneCorners | null) =>
  new Pixels(W, H, Uint8Array.from(await call<number[]>('mapGradient', W, H, k)));

describe('projection mapping', () => {
  const FULL: KeystoneCorners = { tl: [0, 0], tr: [1, 0], bl: [0, 1], br: [1, 1] };
  const TL_IN: KeystoneCorners = { ...FULL, tl: [0.1, 0.1] };
  const SKEWED: KeystoneCorners = { tl: [0.12, 0.05], tr: [0.95, 0.22], bl: [0.02, 0.9], br: [0.7, 0.78] };

  it('the default corners give the unmapped picture', async () => {
    expect((await mapped(FULL)).meanDiff(await mapped(null))).toBe(0);
  });

  it.each([
    ['top-left corner moved in', TL_IN],
    ['a quad that is no parallelogram', SKEWED],
  ])('%s: every pixel shows the picture point of the shared quad’s triangles, black outside', async (_n, k) => {
    const px = await mapped(k);
    let checked = 0;
    let otherSplitWrong = 0;
    for (let row = 0; row < H; row++)
      for (let x = 0; x < W; x++) {
        const p = screenOf(x, row, W, H);
        const got = px.at(x, row);
        const hit = pictureAt(k, SHARED_SPLIT, p);
        if (!hit) {
          // outside the quad (pixels on its border may be partly covered)
          if (
            !pictureAt(k, SHARED_SPLIT, [p[0] + 1.5 / W, p[1]]) &&
            !pictureAt(k, SHARED_SPLIT, [p[0] - 1.5 / W, p[1]]) &&
            !pictureAt(k, SHARED_SPLIT, [p[0], p[1] + 1.5 / H]) &&
            !pictureAt(k, SHARED_SPLIT, [p[0], p[1] - 1.5 / H])
          )
            expect(got.slice(0, 3), `outside at ${p}`).toEqual([0, 0, 0]);
          continue;
        }
        if (hit.margin < 0.03) continue;
        const [u, v] = hit.uv;
        expect(Math.abs(got[0] - texel(u)), `red at ${p}`).toBeLessThanOrEqual(4);
        // the picture's top (v = 0) is the texture's last row: the picture is not flipped
        expect(Math.abs(got[1] - texel(1 - v)), `green at ${p}`).toBeLessThanOrEqual(4);
        checked++;
        const other = pictureAt(k, OTHER_SPLIT, p);
        if (other && (Math.abs(got[0] - texel(other.uv[0])) > 8 || Math.abs(got[1] - texel(1 - other.uv[1])) > 8))
          otherSplitWrong++;
      }
    expect(checked).toBeGreaterThan(W * H * 0.4);
    // on a non-parallelogram the other diagonal would draw a visibly different picture
    if (k === SKEWED) expect(otherSplitWrong).toBeGreaterThan(checked * 0.1);
  });

  it('tl at (0.1, 0.1) leaves the top-left black and keeps the picture’s top row at the top', async () => {
    const px = await mapped(TL_IN);
    const top = (x: number) => px.at(x, H - 1); // the screen's top row
    expect(top(2).slice(0, 3)).toEqual([0, 0, 0]);
    // at the top-right the picture's top-right texel (last column, last row)
    expect(top(W - 1).slice(0, 2)).toEqual([254, 254]);
    expect(px.at(1, 0).slice(0, 2)).toEqual([2, 2]); // bottom-left unmoved
  });

  describe('in the renderer', () => {
    const still = { ...DEFAULT_PARAMS, speed: 0 };
    const frame = async (w: number, h: number, input: object) => {
      await call('engineSet', input);
      return new Pixels(w, h, Uint8Array.from(await call<number[]>('engineFrame', 0)));
    };

    it('maps only while switched on; default corners change nothing; tl (0.1, 0.1) blacks out the corner', async () => {
      const [w, h] = await call<[number, number]>('engineCreate', 80, 48);
      await call('engineSet', { layers: [makeLayer('fractal')], params: still });
      const off = await frame(w, h, { keystoneEnabled: false, keystone: FULL });
      expect((await frame(w, h, { keystoneEnabled: true })).meanDiff(off)).toBe(0);
      const inward = await frame(w, h, { keystone: TL_IN });
      let black = 0;
      for (let y = h - 4; y < h; y++)
        for (let x = 0; x < 4; x++)
          if (
            inward
              .at(x, y)
              .slice(0, 3)
              .every((c) => c === 0)
          )
            black++;
      expect(black).toBe(16);
      expect(inward.meanDiff(off)).toBeGreaterThan(1);
      // corners kept while mapping is off: the full frame comes back
      expect((await frame(w, h, { keystoneEnabled: false })).meanDiff(off)).toBe(0);
    });
  });
});
