import { describe, expect, it } from 'vitest';
import { heuristicAnalysis, type TrackFeatures } from '../heuristic';

const base: TrackFeatures = {
  avgBass: 0,
  avgMid: 0,
  avgTreble: 0,
  energy: 0,
  bassPunch: 0,
  brightness: 0,
  density: 0,
  bpm: 120,
  evolution: 1,
  duration: 60,
};

describe('preset heuristic', () => {
  // Each row sits just past the thresholds of its rule and short of every earlier rule.
  const ROWS: [Partial<TrackFeatures>, string, string][] = [
    [{ avgBass: 0.13, bpm: 121, bassPunch: 0.041 }, 'cyber-tunnel', 'fire'],
    [{ avgBass: 0.13, bpm: 120, bassPunch: 0.041, energy: 0.11 }, 'solar-eclipse', 'fire'],
    [{ bpm: 121, density: 0.031, energy: 0.081 }, 'acid-tunnel', 'psychedelic'],
    [{ brightness: 0.331, avgTreble: 0.1 }, 'particles', 'psychedelic'],
    [{ brightness: 0.41, density: 0.031 }, 'plasma-storm', 'ocean'],
    [{ avgBass: 0.13, brightness: 0.249, avgTreble: 0.1 }, 'liquid-3d', 'psychedelic'],
    [{ density: 0.0149, energy: 0.049 }, 'laser-grid', 'psychedelic'],
    [{ density: 0.031, energy: 0.061 }, 'kaleidoscope', 'psychedelic'],
    [{ density: 0.02, energy: 0.2 }, 'waves', 'psychedelic'],
  ];

  it.each(ROWS)('%o → %s', (f, preset, colorMode) => {
    const s = heuristicAnalysis({ ...base, ...f });
    expect([s.preset, s.params.colorMode, s.source]).toEqual([preset, colorMode, 'heuristic']);
  });

  it('clamps the steered parameters and fixes the others', () => {
    const low = heuristicAnalysis(base).params;
    const high = heuristicAnalysis({ ...base, energy: 5, bpm: 200, bassPunch: 1, density: 1 }).params;
    expect(low).toMatchObject({
      intensity: 0.4,
      reactivity: 0.5,
      warp: 0.1,
      complexity: 0.3,
      hue: 0.5,
      blend: 0.3,
      zoom: 1,
      kaleido: 0,
    });
    expect(low.speed).toBeCloseTo(0.6 + 120 / 130, 12);
    expect(high).toMatchObject({
      intensity: 1,
      speed: 1.8,
      reactivity: 1,
      warp: 0.8,
      complexity: 0.9,
      saturation: 1,
      contrast: 1,
      exposure: 1,
    });
  });
});
