// Effects made cheaper must still draw their pictures: each is rendered at several moments
// and parameter sets and reduced to a thumbnail, which must match the one stored from the
// shaders before the work was cut (fixtures/reference-thumbs.json, see make-reference-thumbs.ts).
// A few are also held at a larger size, where detail finer than the small render's pixels is
// drawn (fixtures/reference-thumbs-large.json).
import { describe, expect, it } from 'vitest';
import { harnessForFile } from '../../tests/harness-for-file';
import type { VisualHarness } from '../../tests/render-client';
import reference from './fixtures/reference-thumbs.json';
import referenceLarge from './fixtures/reference-thumbs-large.json';
import { LARGE, PICTURE_CASES, PICTURE_EFFECTS, RENDER_H, RENDER_W, thumbnail } from './picture-cases';

let vh: VisualHarness;
harnessForFile((h) => (vh = h));

const stored = reference as Record<string, Record<string, string>>;
const storedLarge = referenceLarge as Record<string, Record<string, string>>;

function expectMatch(got: Uint8Array, storedThumb: string): void {
  const want = Buffer.from(storedThumb, 'base64');
  expect(got.length).toBe(want.length);
  let sum = 0;
  let worst = 0;
  const diffs: number[] = [];
  for (let i = 0; i < got.length; i++) {
    const d = Math.abs(got[i] - want[i]);
    sum += d;
    worst = Math.max(worst, d);
    diffs.push(d);
  }
  diffs.sort((a, b) => a - b);
  const mean = sum / got.length;
  const p99 = diffs[Math.floor(0.99 * diffs.length)];
  // a rounding step can move a hash cell or an edge by a pixel: allowed in a few blocks only
  expect(mean, `mean ${mean.toFixed(2)}, 99th percentile ${p99}, worst ${worst}`).toBeLessThan(1);
  expect(p99, `99th percentile of the block differences`).toBeLessThanOrEqual(12);
}

describe.each(PICTURE_EFFECTS)('%s', (id) => {
  it.each(Object.keys(PICTURE_CASES))('matches its stored picture: %s', async (name) => {
    expectMatch(thumbnail(await vh.renderEffect(id, RENDER_W, RENDER_H, PICTURE_CASES[name])), stored[id][name]);
  });
});

describe.each(LARGE.effects)(`%s at ${LARGE.w}×${LARGE.h}`, (id) => {
  it.each(Object.keys(PICTURE_CASES))('matches its stored picture: %s', async (name) => {
    const got = thumbnail(await vh.renderEffect(id, LARGE.w, LARGE.h, PICTURE_CASES[name]), LARGE.block);
    expectMatch(got, storedLarge[id][name]);
  });
});
