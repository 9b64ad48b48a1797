// The choreographed cut: a 1.1 s timeline of the four transition terms (zoom, hue, intensity,
// warp) replayed on every change of effect, so a new effect lands with a zoom-out, a hue
// shift, a dip in intensity and extra warp that settle back to rest.
import bezier from 'bezier-easing';
import { TRANSITION_AT_REST, type TransitionTerms } from './uniforms';

export type CutTerm = keyof TransitionTerms;
export const CUT_TERMS: readonly CutTerm[] = ['zoom', 'hue', 'intensity', 'warp'];

export interface Keyframe {
  /** Seconds from the start of the cut. */
  time: number;
  value: number;
}
/** Each term runs between two keyframes; after the second it holds its rest value. */
export interface CutTrack {
  from: Keyframe;
  to: Keyframe;
}
export type CutTracks = Record<CutTerm, CutTrack>;

export const CUT_SECONDS = 1.1;
/** A fast departure that settles softly. */
export const CUT_EASING: readonly [number, number, number, number] = [0.16, 1, 0.5, 1];
export const cutEase: (s: number) => number = bezier(...CUT_EASING);

export function defaultCutTracks(): CutTracks {
  return {
    zoom: { from: { time: 0, value: 1.38 }, to: { time: 0.9, value: 1 } },
    hue: { from: { time: 0, value: 0.16 }, to: { time: 1.1, value: 0 } },
    intensity: { from: { time: 0, value: 0.25 }, to: { time: 0.55, value: 1 } },
    warp: { from: { time: 0, value: 0.45 }, to: { time: 0.8, value: 0 } },
  };
}

/** Value ranges of the terms, for the timeline editor only. */
export const CUT_RANGES: Readonly<Record<CutTerm, readonly [number, number]>> = {
  zoom: [0.3, 3],
  hue: [-1, 1],
  intensity: [0, 2],
  warp: [0, 1],
};

function termAt(track: CutTrack, rest: number, t: number): number {
  const { from, to } = track;
  if (t < from.time) return rest;
  if (t >= to.time) return rest;
  const span = to.time - from.time;
  const s = span > 0 ? (t - from.time) / span : 1;
  return from.value + (to.value - from.value) * cutEase(s);
}

/** The four terms `t` seconds into the cut (at rest before it starts and once it is over). */
export function cutTermsAt(tracks: CutTracks, t: number): TransitionTerms {
  return {
    zoom: termAt(tracks.zoom, TRANSITION_AT_REST.zoom, t),
    hue: termAt(tracks.hue, TRANSITION_AT_REST.hue, t),
    intensity: termAt(tracks.intensity, TRANSITION_AT_REST.intensity, t),
    warp: termAt(tracks.warp, TRANSITION_AT_REST.warp, t),
  };
}

const same = (a: TransitionTerms, b: TransitionTerms) =>
  a.zoom === b.zoom && a.hue === b.hue && a.intensity === b.intensity && a.warp === b.warp;

/**
 * Where the cut's values go and the clock it plays on. In the page: the renderer's
 * `setTransicao` and the display's animation frames; tests give their own clock.
 */
export interface CutClock {
  now(): number;
  /** Calls `step` once on the next frame with that frame's time in ms. */
  nextFrame(step: (nowMs: number) => void): void;
}

export const animationFrameClock: CutClock = {
  now: () => performance.now(),
  nextFrame: (step) => void requestAnimationFrame(step),
};

/**
 * The timeline: parked at its end (at rest) until played; a play pauses it, jumps to 0 and
 * runs 0..1.1 s once in real time; a play during playback starts over from 0.
 */
export class CutTimeline {
  readonly tracks: CutTracks;
  private startMs: number | null = null;
  private pending = false;
  private last: TransitionTerms = TRANSITION_AT_REST;
  private sink: ((terms: TransitionTerms) => void) | null = null;
  private readonly frame = (nowMs: number) => {
    this.pending = false;
    this.seek(nowMs);
    this.schedule();
  };

  constructor(
    private readonly clock: CutClock = animationFrameClock,
    tracks: CutTracks = defaultCutTracks(),
  ) {
    this.tracks = tracks;
  }

  /** Every change of value goes to `sink` at once; a new sink gets the current values. */
  setSink(sink: ((terms: TransitionTerms) => void) | null): void {
    this.sink = sink;
    sink?.(this.last);
  }

  get playing(): boolean {
    return this.startMs !== null;
  }

  get terms(): TransitionTerms {
    return this.last;
  }

  play(): void {
    const now = this.clock.now();
    this.startMs = now;
    this.seek(now);
    this.schedule();
  }

  private schedule(): void {
    if (this.startMs === null || this.pending) return;
    this.pending = true;
    this.clock.nextFrame(this.frame);
  }

  private seek(nowMs: number): void {
    if (this.startMs === null) return;
    let t = Math.max(0, (nowMs - this.startMs) / 1000);
    if (t >= CUT_SECONDS) {
      t = CUT_SECONDS;
      this.startMs = null;
    }
    const terms = cutTermsAt(this.tracks, t);
    if (same(terms, this.last)) return;
    this.last = terms;
    this.sink?.(terms);
  }
}

/** The store fields the cut listens to. */
export interface CutSource {
  getState(): { preset: string; cutTransition: boolean };
  subscribe(listener: (next: { preset: string; cutTransition: boolean }, prev: { preset: string }) => void): () => void;
}

/** Replays the cut on every change of `preset`, whoever made it, while `cutTransition` is on. */
export function replayCutOnEffectChange(store: CutSource, timeline: CutTimeline): () => void {
  return store.subscribe((next, prev) => {
    if (next.preset !== prev.preset && next.cutTransition) timeline.play();
  });
}
