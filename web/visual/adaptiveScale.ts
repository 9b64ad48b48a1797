// Chooses the fraction of the output size the renderer draws at, once a second, from the frame
// times it measured. Late frames lower the scale at once, in proportion to how late they were
// (cost goes with the pixel count, so with the square of the scale); spare time raises it only
// after a few calm seconds and by a small step. The raise needs clearly more headroom than the
// step uses, so a steady load settles on one scale instead of swinging around it.

/** Frames a second the renderer tries to hold. */
export const TARGET_FPS = 30;
/** Below this share of the target the scale goes down. */
const LOWER_BELOW = 0.85;
/** At or above this share of the target, for RAISE_AFTER_S seconds in a row, the scale goes up. */
const RAISE_AT = 1.4;
const RAISE_AFTER_S = 3;
/** A raise multiplies the scale by this (1.1² ≈ 1.21 more pixels: well inside RAISE_AT). */
const RAISE_STEP = 1.1;
/** One lowering never takes more than this off at once. */
const MAX_DROP = 0.5;
/** The picture stays readable: never below this fraction, nor below FLOOR_LINES lines. */
export const FLOOR_SCALE = 0.25;
export const FLOOR_LINES = 240;

/** The lowest scale for an output `height` lines tall. */
export function floorScale(height: number): number {
  return Math.min(1, Math.max(FLOOR_SCALE, FLOOR_LINES / Math.max(1, height)));
}

const quantise = (s: number) => Math.round(s * 100) / 100;

export class AdaptiveScale {
  /** The scale chosen now, in (0, 1]. */
  scale = 1;
  /** Frames a second over the last measured second (0 before the first one). */
  fps = 0;
  private windowStart: number | null = null;
  private frames = 0;
  private calmSeconds = 0;
  private floor = FLOOR_SCALE;

  /** The output's height decides the floor. */
  setOutputHeight(height: number): void {
    this.floor = floorScale(height);
    if (this.scale < this.floor) this.scale = this.floor;
  }

  /** Back to full size, measuring afresh (after the switch is turned on, or a new context). */
  reset(): void {
    this.scale = 1;
    this.fps = 0;
    this.windowStart = null;
    this.frames = 0;
    this.calmSeconds = 0;
  }

  /** The page stops drawing for a while (hidden): the gap up to the next frame is no measurement. */
  pause(): void {
    this.windowStart = null;
  }

  /**
   * Counts a frame drawn at `nowMs` (the animation-frame time). Returns true when this frame
   * closed a second and changed the scale.
   */
  frame(nowMs: number): boolean {
    if (this.windowStart === null) {
      this.windowStart = nowMs;
      this.frames = 0;
      return false;
    }
    this.frames++;
    const elapsed = nowMs - this.windowStart;
    if (elapsed < 1000) return false;
    this.fps = (this.frames * 1000) / elapsed;
    this.windowStart = nowMs;
    this.frames = 0;
    return this.decide(this.fps);
  }

  private decide(fps: number): boolean {
    const before = this.scale;
    if (fps < TARGET_FPS * LOWER_BELOW) {
      this.calmSeconds = 0;
      const factor = Math.max(MAX_DROP, Math.sqrt(fps / TARGET_FPS));
      this.scale = Math.max(this.floor, Math.floor(this.scale * factor * 100) / 100);
    } else if (fps >= TARGET_FPS * RAISE_AT && this.scale < 1) {
      if (++this.calmSeconds >= RAISE_AFTER_S) {
        this.calmSeconds = 0;
        this.scale = Math.min(1, quantise(this.scale * RAISE_STEP));
      }
    } else this.calmSeconds = 0;
    return this.scale !== before;
  }
}
