// The resolution controller, driven with chosen frame times: a machine whose frame cost is a
// fixed part plus a part that goes with the pixel count (the square of the scale).
import { describe, expect, it } from 'vitest';
import { AdaptiveScale, floorScale, TARGET_FPS } from '../adaptiveScale';

const VSYNC_MS = 1000 / 60;

/** Runs `seconds` of frames on a machine costing fixedMs + fullMs·scale² a frame (never faster than 60 Hz). */
function run(
  c: AdaptiveScale,
  seconds: number,
  fixedMs: number,
  fullMs: number,
  jitter = 0,
  t0 = 0,
): { scales: number[]; end: number } {
  let t = t0;
  let seed = 7;
  const scales: number[] = [];
  while (t < t0 + seconds * 1000) {
    seed = (seed * 16807) % 2147483647;
    const noise = 1 + jitter * ((seed / 2147483647) * 2 - 1);
    t += Math.max(VSYNC_MS, (fixedMs + fullMs * c.scale * c.scale) * noise);
    if (c.frame(t)) scales.push(c.scale);
  }
  return { scales, end: t };
}

/** How many times the direction of change turned round. */
function reversals(scales: number[]): number {
  let turns = 0;
  let dir = 0;
  for (let i = 1; i < scales.length; i++) {
    const d = Math.sign(scales[i] - scales[i - 1]);
    if (d !== 0 && dir !== 0 && d !== dir) turns++;
    if (d !== 0) dir = d;
  }
  return turns;
}

describe('adaptive resolution controller', () => {
  it('lowers within a few seconds when frames are slow, and ends holding the target', () => {
    const c = new AdaptiveScale();
    c.setOutputHeight(1080);
    // 200 ms a frame at full size (5 frames a second), 5 ms of it fixed
    const { scales, end } = run(c, 4, 5, 195);
    expect(scales.length).toBeGreaterThan(0);
    expect(scales[0]).toBeLessThan(0.75); // the first lowering is large
    run(c, 30, 5, 195, 0, end);
    expect(c.fps).toBeGreaterThanOrEqual(TARGET_FPS * 0.85);
    expect(c.scale).toBeGreaterThan(floorScale(1080));
  });

  it('raises slowly when there is headroom, up to full size and never past it', () => {
    const c = new AdaptiveScale();
    c.setOutputHeight(1080);
    // heavy scene first: well below full size
    const first = run(c, 5, 5, 195);
    const low = c.scale;
    expect(low).toBeLessThan(0.5);
    // the heavy effect is gone: the machine now draws full size at 60 frames a second
    const calm = run(c, 3.5, 2, 8, 0, first.end);
    expect(calm.scales.length).toBeLessThanOrEqual(1); // at most one small step in 3 s
    expect(c.scale).toBeLessThanOrEqual(Math.round(low * 110) / 100);
    run(c, 60, 2, 8, 0, calm.end);
    expect(c.scale).toBe(1);
  });

  it.each([
    ['a load that wants about half size', 3, 120],
    ['a load just past the target at full size', 2, 36],
    ['a load near the raising edge', 2, 60],
    ['a light load', 1, 10],
  ])('never swings back and forth on a steady load: %s', (_name, fixedMs, fullMs) => {
    const c = new AdaptiveScale();
    c.setOutputHeight(1080);
    const { scales, end } = run(c, 120, fixedMs, fullMs, 0.05);
    expect(reversals(scales)).toBe(0);
    // and once settled it stays put
    const settled = c.scale;
    const later = run(c, 60, fixedMs, fullMs, 0.05, end);
    expect(later.scales.filter((s) => s !== settled)).toEqual([]);
    expect(c.fps).toBeGreaterThanOrEqual(TARGET_FPS * 0.85);
  });

  it('stops at the floor, which keeps 240 lines but never asks for more than full size', () => {
    const c = new AdaptiveScale();
    c.setOutputHeight(1080);
    run(c, 30, 50, 2000); // hopeless: far too slow even at the floor
    expect(c.scale).toBe(floorScale(1080));
    expect(floorScale(1080)).toBeCloseTo(0.25);
    expect(floorScale(480)).toBeCloseTo(0.5);
    expect(floorScale(200)).toBe(1);
  });

  it('takes a pause (hidden page) as no measurement, not as a slow frame', () => {
    const c = new AdaptiveScale();
    c.setOutputHeight(1080);
    let t = 0;
    for (let i = 0; i < 100; i++) c.frame((t += VSYNC_MS));
    c.pause();
    expect(c.frame((t += 5000))).toBe(false);
    for (let i = 0; i < 100; i++) c.frame((t += VSYNC_MS));
    expect(c.scale).toBe(1);
    expect(c.fps).toBeGreaterThan(55);
  });
});
