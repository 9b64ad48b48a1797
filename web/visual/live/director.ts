// The live-mode director: listens to the page's audio levels, estimates tempo and energy,
// steers five show parameters towards what the heuristic suggests, and changes the effect
// when the same candidate wins two decisions in a row and the operator's dwell has passed.
import type { ShowParams } from '../params';
import { heuristicAnalysis, type TrackFeatures } from './heuristic';

/** What the director reports after each decision (the audio panel shows it). */
export interface LiveStatus {
  /** Measured tempo, 0 when there is no beat. */
  bpm: number;
  /** Mean volume of the window, 0..1. */
  energy: number;
  /** The effect on air. */
  preset: string;
  /** Why the director is waiting ("silêncio"); absent otherwise. */
  aguardando?: string;
  /** The effect the director wants next, or null. */
  proximo?: string | null;
  /** Whole seconds of dwell left. */
  faltaSeg?: number;
}

export interface LevelsFrame {
  bass: number;
  mid: number;
  treble: number;
  volume: number;
}

/** The store the director reads and steers. */
export interface DirectorStore {
  getState(): {
    liveMode: boolean;
    liveDwellSec: number;
    preset: string;
    params: ShowParams;
    setParams(partial: Partial<ShowParams>): void;
    setPreset(id: string): void;
    setLiveStatus(status: LiveStatus | null): void;
  };
}

export const WINDOW_MS = 10_000;
export const SAMPLE_MS = 50;
export const DECISION_MS = 3000;
export const MIN_SAMPLES = 80;
export const ONSET_GAP_MS = 240;
// The longest gap between two frames that one frame's levels stand for; a longer one (a page
// that stopped drawing) leaves a hole in the window instead of a held value.
export const MAX_HOLD_MS = 500;
const SILENCE = 0.02;
const STEERED = ['intensity', 'speed', 'reactivity', 'warp', 'complexity'] as const;
const STEER = 0.35;

interface Sample extends LevelsFrame {
  t: number;
}

const mean = (xs: number[]) => (xs.length ? xs.reduce((s, x) => s + x, 0) / xs.length : 0);
/** Population standard deviation; 0 for fewer than two values. */
function stdev(xs: number[]): number {
  if (xs.length < 2) return 0;
  const m = mean(xs);
  return Math.sqrt(mean(xs.map((x) => (x - m) ** 2)));
}

/** Tempo from onset times: the median gap, folded into 60..200 BPM; 0 with fewer than 5 onsets. */
export function tempoFromOnsets(onsets: number[]): number {
  if (onsets.length < 5) return 0;
  const gaps: number[] = [];
  for (let i = 1; i < onsets.length; i++) gaps.push(onsets[i] - onsets[i - 1]);
  gaps.sort((a, b) => a - b);
  let bpm = 60000 / gaps[Math.floor(gaps.length / 2)];
  while (bpm > 200) bpm /= 2;
  while (bpm < 60) bpm *= 2;
  return Math.round(bpm);
}

export class LiveDirector {
  // Windows are bounded by WINDOW_MS: at most 201 samples and 42 onsets.
  private samples: Sample[] = [];
  private onsets: number[] = [];
  private bassAvg: number | null = null;
  private lastOnset = -Infinity;
  private lastSample = -Infinity;
  private lastDecision = -Infinity;
  private dwellStart = 0;
  private pending: string | null = null;
  /** The effect the director knows to be on air; none until its first decision after a reset. */
  private known: string | null = null;
  private gainAvg: number | null = null;

  constructor(private readonly store: DirectorStore) {}

  /** Empties the windows and averages; the dwell and the decision clock start at `now`. */
  reset(now: number): void {
    this.samples = [];
    this.onsets = [];
    this.bassAvg = null;
    this.lastOnset = -Infinity;
    this.lastSample = -Infinity;
    this.lastDecision = now;
    this.dwellStart = now;
    this.pending = null;
    this.known = null;
    this.gainAvg = null;
  }

  /** One audio frame at `now` (ms); nothing happens while live mode is off. */
  feed(levels: LevelsFrame, now: number): void {
    if (!this.store.getState().liveMode) return;
    const bass = levels.bass;
    this.bassAvg = this.bassAvg === null ? bass : 0.98 * this.bassAvg + 0.02 * bass;
    if (bass > 1.35 * this.bassAvg + 0.02 && now - this.lastOnset > ONSET_GAP_MS) {
      this.onsets.push(now);
      this.lastOnset = now;
    }
    if (now - this.lastSample >= SAMPLE_MS) {
      // Frames come at the page's drawing pace, which a loaded machine or a heavy picture drops
      // far below 20 a second: counted one per frame, the window never held 80 samples and the
      // director fell silent. A frame's levels stand for every 50 ms slot since the last sample,
      // so the window holds time rather than frames.
      const gap = this.lastSample === -Infinity ? 0 : Math.min(now - this.lastSample, MAX_HOLD_MS);
      const slots = Math.max(1, Math.floor(gap / SAMPLE_MS));
      for (let i = slots - 1; i >= 0; i--)
        this.samples.push({
          t: now - i * SAMPLE_MS,
          bass,
          mid: levels.mid,
          treble: levels.treble,
          volume: levels.volume,
        });
      this.lastSample = now;
    }
    const oldest = now - WINDOW_MS;
    while (this.samples.length && this.samples[0].t < oldest) this.samples.shift();
    while (this.onsets.length && this.onsets[0] < oldest) this.onsets.shift();
    if (now - this.lastDecision >= DECISION_MS) {
      this.lastDecision = now;
      this.decide(now);
    }
  }

  private decide(now: number): void {
    const n = this.samples.length;
    if (n < MIN_SAMPLES) return;
    const st = this.store.getState();
    const volumes = this.samples.map((s) => s.volume);
    const l = mean(volumes);
    const current = st.preset;
    if (l < SILENCE) {
      st.setLiveStatus({ bpm: 0, energy: l, preset: current, aguardando: 'silêncio' });
      return;
    }

    this.gainAvg = this.gainAvg === null ? l : 0.9 * this.gainAvg + 0.1 * l;
    const gain = Math.min(5, Math.max(0.2, 0.08 / this.gainAvg));
    const bassValues = this.samples.map((s) => s.bass);
    const B = mean(bassValues) * gain;
    const M = mean(this.samples.map((s) => s.mid)) * gain;
    const T = mean(this.samples.map((s) => s.treble)) * gain;

    // Right after a reset the director takes the effect on air as its own, keeping the dwell
    // that started with the reset; later, an effect changed by anyone else restarts the dwell.
    if (this.known === null) {
      this.known = current;
    } else if (current !== this.known) {
      this.known = current;
      this.dwellStart = now;
      this.pending = null;
    }

    const tempo = tempoFromOnsets(this.onsets);
    const half = Math.floor(n / 2);
    const features: TrackFeatures = {
      avgBass: B,
      avgMid: M,
      avgTreble: T,
      energy: l * gain,
      bassPunch: stdev(bassValues) * gain,
      brightness: T / (B + M + T + 0.000001),
      density: stdev(volumes) * gain,
      bpm: tempo || 110,
      evolution: mean(volumes.slice(half)) / (mean(volumes.slice(0, half)) + 0.000001),
      duration: 10,
    };
    const suggestion = heuristicAnalysis(features);

    const steered: Partial<ShowParams> = {};
    for (const k of STEERED) steered[k] = st.params[k] + STEER * (suggestion.params[k] - st.params[k]);
    st.setParams(steered);

    const left = Math.max(0, 1000 * st.liveDwellSec - (now - this.dwellStart));
    const wanted = suggestion.preset;
    const switching = wanted !== current && wanted === this.pending && left === 0;
    this.pending = wanted;
    if (switching) {
      this.dwellStart = now;
      this.known = wanted;
      st.setPreset(wanted);
      st.setParams({ colorMode: suggestion.params.colorMode });
    }

    st.setLiveStatus({
      bpm: tempo,
      energy: l,
      preset: switching ? wanted : current,
      proximo: !switching && wanted !== current ? wanted : null,
      faltaSeg: Math.ceil(left / 1000),
    });
  }
}

/** The store fields that decide when the director starts over. */
export interface LiveModeSource {
  subscribe(listener: (next: { liveMode: boolean }, prev: { liveMode: boolean }) => void): () => void;
}

/**
 * Every change of live mode, whoever made it (the desk's switch, a phone through the remote
 * state, a scene), starts the director over.
 */
export function resetOnLiveModeChange(store: LiveModeSource, director: LiveDirector, now: () => number): () => void {
  return store.subscribe((next, prev) => {
    if (next.liveMode !== prev.liveMode) director.reset(now());
  });
}
