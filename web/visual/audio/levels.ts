import type { AudioLevels } from '../../bridge/native';

export type { AudioLevels };

export const SPECTRUM_SIZE = 64;

export function zeroLevels(): AudioLevels {
  return { bass: 0, mid: 0, treble: 0, volume: 0, spectrum: new Array<number>(SPECTRUM_SIZE).fill(0) };
}

// Band edges over the analyser's byte buffer: bass [0, s), mid [s, m), treble [m, c); bytes
// from c up take part in nothing. For 512 bins that is 30, 179 and 486.
export function bandEdges(n: number): { s: number; m: number; c: number } {
  const s = Math.max(1, Math.floor(0.06 * n));
  const m = Math.max(s + 1, Math.floor(0.35 * n));
  const c = Math.max(m + 1, Math.floor(0.95 * n));
  return { s, m, c };
}

function meanOf(bytes: Uint8Array, from: number, to: number): number {
  let sum = 0;
  for (let i = from; i < to; i++) sum += bytes[i];
  return sum / (to - from) / 255;
}

// Raw levels from one frequency-byte frame: band means, and a spectrum sampled (not
// averaged) at 64 evenly spaced bytes below the treble edge.
export function levelsFromBytes(bytes: Uint8Array): AudioLevels {
  const { s, m, c } = bandEdges(bytes.length);
  const bass = meanOf(bytes, 0, s);
  const mid = meanOf(bytes, s, m);
  const treble = meanOf(bytes, m, c);
  const spectrum = new Array<number>(SPECTRUM_SIZE);
  for (let i = 0; i < SPECTRUM_SIZE; i++) spectrum[i] = bytes[Math.floor((i / SPECTRUM_SIZE) * c)] / 255;
  return { bass, mid, treble, volume: (bass + mid + treble) / 3, spectrum };
}

// A native record as delivered by the bridge, read defensively: missing or non-numeric
// entries count as 0.
export function levelsFromNative(n: AudioLevels): AudioLevels {
  const num = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
  const src = Array.isArray(n.spectrum) ? n.spectrum : [];
  const spectrum = new Array<number>(SPECTRUM_SIZE);
  for (let i = 0; i < SPECTRUM_SIZE; i++) spectrum[i] = num(src[i]);
  return { bass: num(n.bass), mid: num(n.mid), treble: num(n.treble), volume: num(n.volume), spectrum };
}
