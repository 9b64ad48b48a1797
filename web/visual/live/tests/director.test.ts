// The live-mode director over a simulated clock and a fed level stream, steering the real
// desk store: the decision grid, the dwell, manual changes, silence, tempo, and the
// heuristic's thresholds.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { initialDeskState, useStore } from '../../../shared/store';
import { LiveDirector, resetOnLiveModeChange, type LevelsFrame, type LiveStatus } from '../director';
import { heuristicAnalysis, type TrackFeatures } from '../heuristic';

const st = () => useStore.getState();
let clock = 0;
let director: LiveDirector;
let statuses: { at: number; status: LiveStatus }[];
let switches: { at: number; preset: string }[];
let unsubscribe: () => void;

beforeEach(() => {
  useStore.setState(initialDeskState());
  director = new LiveDirector(useStore);
  clock = 0;
  statuses = [];
  switches = [];
  unsubscribe = useStore.subscribe((next, prev) => {
    if (next.liveStatus && next.liveStatus !== prev.liveStatus)
      statuses.push({ at: clock, status: next.liveStatus as LiveStatus });
    if (next.preset !== prev.preset) switches.push({ at: clock, preset: next.preset });
  });
});
afterEach(() => unsubscribe());

/** Live mode on at time 0 (the director starts over), dwell in seconds. */
function liveOn(dwell: number) {
  st().setLiveDwellSec(dwell);
  st().setLiveMode(true);
  director.reset(clock);
}

/** Feeds frames every `step` ms from the current time up to (excluding) `until`. */
function feed(until: number, levels: (t: number) => LevelsFrame, step = 25) {
  for (; clock < until; clock += step) director.feed(levels(clock), clock);
}

// Constant levels: no onsets, no spread. Gain 0.08 / 0.2 = 0.4, so bass 0.2, mid 0.04,
// treble 0.008, energy 0.08: bassy, dark → liquid-3d in "fire".
const STEADY = (): LevelsFrame => ({ bass: 0.5, mid: 0.1, treble: 0.02, volume: 0.2 });
/** A kick of 50 ms every `period` ms over a steady bed. */
const beat =
  (period: number) =>
  (t: number): LevelsFrame => ({
    bass: t % period < 50 ? 0.7 : 0.1,
    mid: 0.15,
    treble: 0.05,
    volume: t % period < 50 ? 0.4 : 0.2,
  });
const SILENT = (): LevelsFrame => ({ bass: 0.01, mid: 0.005, treble: 0.002, volume: 0.01 });

describe('live-mode director', () => {
  // 80 samples at 50 ms take 4 s whatever the page's frame rate (a frame stands for the 50 ms
  // slots since the last one): the grid point at 3 s passes empty, and a page drawing 7 or
  // 2.5 frames a second decides as often as one drawing 40.
  it.each([
    [25, [6000, 9000, 12000]],
    [150, [6000, 9000, 12000]],
    [400, [6400, 9600, 12800]],
  ])('with a frame every %s ms it decides on a 3 s grid once 4 s are in, and not before', (step, at) => {
    liveOn(120);
    feed(13_000, STEADY, step);
    expect(statuses.map((s) => s.at)).toEqual(at);
  });

  it('a page that stopped drawing for seconds does not fill the window with its last frame', () => {
    liveOn(120);
    feed(1000, STEADY);
    clock = 8000;
    feed(9500, STEADY);
    // 20 + 10 held + 30 samples: too few for a decision
    expect(statuses).toEqual([]);
  });

  it('ignores frames while live mode is off', () => {
    feed(20_000, STEADY);
    expect(statuses).toEqual([]);
    expect(st().params).toEqual(initialDeskState().params);
  });

  // The dwell starts when live mode is switched on; the first decision takes the effect on air
  // as known without restarting it, and a candidate must win two decisions in a row.
  it.each([
    [5, 9000],
    [12, 12_000],
    [20, 21_000],
  ])('with dwell %s s the first switch comes at %s ms', (dwell, at) => {
    liveOn(dwell);
    feed(30_000, STEADY);
    expect(switches[0]).toEqual({ at, preset: 'liquid-3d' });
    expect(switches).toHaveLength(1);
    expect(st().params.colorMode).toBe('fire');
    const before = statuses.filter((s) => s.at < at);
    expect(before.every((s) => s.status.proximo === 'liquid-3d' && s.status.preset === 'fractal')).toBe(true);
    expect(statuses.find((s) => s.at === at)!.status).toMatchObject({ preset: 'liquid-3d', proximo: null });
  });

  it('reports the candidate with the whole seconds of dwell left', () => {
    liveOn(20);
    feed(10_000, STEADY);
    expect(statuses.map((s) => [s.at, s.status.faltaSeg, s.status.proximo])).toEqual([
      [6000, 14, 'liquid-3d'],
      [9000, 11, 'liquid-3d'],
    ]);
    expect(statuses[0].status).toMatchObject({ bpm: 0, energy: expect.closeTo(0.2, 9), preset: 'fractal' });
  });

  it('a manual change of effect restarts the dwell and drops the candidate', () => {
    liveOn(5);
    feed(7500, STEADY);
    st().setPreset('glitch');
    feed(20_000, STEADY);
    // adopted at 9 s with 5 s of dwell: not at 12 s (2 s left), at 15 s
    expect(statuses.find((s) => s.at === 9000)!.status).toMatchObject({
      preset: 'glitch',
      proximo: 'liquid-3d',
      faltaSeg: 5,
    });
    expect(switches).toEqual([
      { at: 7500, preset: 'glitch' },
      { at: 15_000, preset: 'liquid-3d' },
    ]);
  });

  it('steers five parameters 35 % of the way and leaves the others', () => {
    liveOn(120);
    const p0 = st().params;
    feed(6001, STEADY);
    const target = { intensity: 0.54, speed: 0.6 + 110 / 130, reactivity: 0.5, warp: 0.1, complexity: 0.3 };
    const p1 = st().params;
    for (const [k, v] of Object.entries(target)) {
      const key = k as keyof typeof target;
      expect(p1[key], k).toBeCloseTo(p0[key] + 0.35 * (v - p0[key]), 9);
    }
    for (const k of ['hue', 'blend', 'zoom', 'kaleido', 'saturation', 'contrast', 'exposure', 'colorMode'] as const)
      expect(p1[k]).toBe(p0[k]);
  });

  it('60 s of silence change neither the effect nor the parameters', () => {
    liveOn(5);
    const params = st().params;
    feed(60_000, SILENT);
    expect(switches).toEqual([]);
    expect(st().params).toBe(params);
    expect(statuses.length).toBeGreaterThan(15);
    expect(statuses.every((s) => s.status.aguardando === 'silêncio' && s.status.bpm === 0)).toBe(true);
  });

  it.each([
    [250, 25, 120], // 240 BPM halved
    [125, 25, 120], // kicks closer than 240 ms count once: every other one
    [500, 25, 120],
    [1000, 25, 60],
    [1500, 25, 80], // 40 BPM doubled
    [3000, 25, 0], // fewer than five onsets in the window
    [250, 10, 120], // frames twice as often as the sampling
  ])('kicks every %s ms (frames every %s ms) read as %s BPM', (period, step, bpm) => {
    liveOn(120);
    feed(12_001, beat(period), step);
    const last = statuses[statuses.length - 1].status;
    expect(last.bpm).toBe(bpm);
  });

  it('starts over on every change of live mode in the store, whoever made it', () => {
    const stop = resetOnLiveModeChange(useStore, director, () => clock);
    st().setLiveDwellSec(5);
    st().setLiveMode(true); // the desk's switch
    feed(7000, STEADY);
    expect(statuses.map((s) => s.at)).toEqual([6000]);
    // a phone's write applied through the remote state: off and on again
    useStore.setState({ liveMode: false });
    feed(8000, STEADY);
    useStore.setState({ liveMode: true });
    feed(16_000, STEADY);
    stop();
    // a fresh grid from 8 s: nothing until 8 + 6 s; the dwell restarted too
    expect(statuses.map((s) => s.at)).toEqual([6000, 14_000]);
    expect(switches).toEqual([]);
  });
});

describe('preset heuristic at its thresholds', () => {
  const base: TrackFeatures = {
    avgBass: 0,
    avgMid: 0,
    avgTreble: 0,
    energy: 0,
    bassPunch: 0,
    brightness: 0,
    density: 0,
    bpm: 110,
    evolution: 1,
    duration: 10,
  };
  // Every flag is a strict comparison: a value exactly at a threshold does not count.
  it.each<[string, Partial<TrackFeatures>, string, string]>([
    ['bass at 0.12 is not bassy', { avgBass: 0.12, bpm: 121, bassPunch: 0.041 }, 'laser-grid', 'fire'],
    ['bass above 0.12, fast and punchy', { avgBass: 0.1201, bpm: 121, bassPunch: 0.041 }, 'cyber-tunnel', 'fire'],
    ['120 BPM is not fast', { avgBass: 0.13, bpm: 120, bassPunch: 0.041, energy: 0.1001 }, 'solar-eclipse', 'fire'],
    ['punch at 0.04 is not punchy', { avgBass: 0.13, bpm: 121, bassPunch: 0.04, energy: 0.2 }, 'liquid-3d', 'fire'],
    ['energy at 0.1 is no drop', { avgBass: 0.13, bassPunch: 0.041, energy: 0.1 }, 'liquid-3d', 'fire'],
    ['energy at 0.08 is not intense', { bpm: 121, density: 0.031, energy: 0.08 }, 'kaleidoscope', 'psychedelic'],
    ['density at 0.03 is not dense', { bpm: 121, density: 0.03, energy: 0.09 }, 'waves', 'psychedelic'],
    ['brightness at 0.33 is not bright', { brightness: 0.33 }, 'laser-grid', 'psychedelic'],
    ['brightness above 0.33, open', { brightness: 0.3301 }, 'particles', 'psychedelic'],
    ['bright and dense', { brightness: 0.3301, density: 0.0301 }, 'plasma-storm', 'psychedelic'],
    [
      'brightness at 0.25 is not dark',
      { avgBass: 0.13, brightness: 0.25, avgTreble: 0.1 },
      'laser-grid',
      'psychedelic',
    ],
    ['density at 0.015 is not sparse', { density: 0.015, energy: 0.01 }, 'waves', 'psychedelic'],
    ['energy at 0.05 is not quiet', { density: 0.01, energy: 0.05 }, 'waves', 'psychedelic'],
    ['energy at 0.06 is not spread', { density: 0.031, energy: 0.06 }, 'waves', 'psychedelic'],
    ['bass at 1.8 × treble is no fire', { avgBass: 0.09, avgTreble: 0.05 }, 'laser-grid', 'psychedelic'],
    ['bass at 0.08 is no fire', { avgBass: 0.08 }, 'laser-grid', 'psychedelic'],
    ['brightness at 0.4 is no ocean', { brightness: 0.4, density: 0.0301 }, 'plasma-storm', 'psychedelic'],
    ['brightness above 0.4 is ocean', { brightness: 0.4001, density: 0.0301 }, 'plasma-storm', 'ocean'],
  ])('%s', (_name, f, preset, colorMode) => {
    const s = heuristicAnalysis({ ...base, ...f });
    expect([s.preset, s.params.colorMode]).toEqual([preset, colorMode]);
  });
});
