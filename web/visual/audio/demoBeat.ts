import { SPECTRUM_SIZE, type AudioLevels } from './levels';

// The demonstration beat: 120 bpm, a sharp pulse twice a second that drives the bass, with
// slower swells on mid and treble. t is the page clock in seconds.
export function demoLevels(t: number): AudioLevels {
  const p = Math.pow(Math.max(0, Math.sin(4 * Math.PI * t)), 8);
  const bass = p * (0.7 + 0.3 * Math.sin(0.5 * t));
  const mid = (0.4 + 0.3 * Math.sin(3 * t)) * (0.5 + 0.5 * p);
  const treble = (0.3 + 0.2 * Math.sin(7 * t)) * (0.4 + 0.6 * p);
  const spectrum = new Array<number>(SPECTRUM_SIZE);
  for (let i = 0; i < SPECTRUM_SIZE; i++) {
    spectrum[i] = Math.max(0, p * (1 - i / SPECTRUM_SIZE) * (0.5 + 0.5 * Math.sin(4 * t + i)));
  }
  return { bass, mid, treble, volume: (bass + mid + treble) / 3, spectrum };
}
