import { describe, expect, it } from 'vitest';
import { levelsFromBytes, levelsFromNative } from '../levels';

describe('analyser bytes to levels', () => {
  // One loud byte at a time: which band it lands in, and by how much (1/band width).
  const EDGES = [
    { byte: 0, band: 'bass', width: 30 },
    { byte: 29, band: 'bass', width: 30 },
    { byte: 30, band: 'mid', width: 149 },
    { byte: 178, band: 'mid', width: 149 },
    { byte: 179, band: 'treble', width: 307 },
    { byte: 485, band: 'treble', width: 307 },
    { byte: 486, band: null, width: 0 },
    { byte: 511, band: null, width: 0 },
  ] as const;

  it.each(EDGES)('byte $byte counts in $band', ({ byte, band, width }) => {
    const bytes = new Uint8Array(512);
    bytes[byte] = 255;
    const l = levelsFromBytes(bytes);
    for (const key of ['bass', 'mid', 'treble'] as const) {
      expect(l[key]).toBeCloseTo(key === band ? 1 / width : 0, 12);
    }
    expect(l.volume).toBeCloseTo((l.bass + l.mid + l.treble) / 3, 12);
  });

  it('samples the spectrum at bytes 0, 7, 15, 22 … 478 without averaging', () => {
    const bytes = new Uint8Array(512).map((_, i) => i % 251);
    const l = levelsFromBytes(bytes);
    const positions = [0, 7, 15, 22, 30, 37, 45, 53];
    positions.forEach((p, i) => expect(l.spectrum[i]).toBe((p % 251) / 255));
    expect(l.spectrum[63]).toBe((478 % 251) / 255);
    expect(l.spectrum).toHaveLength(64);
  });

  it('reads a native record defensively: missing or non-numeric entries are 0', () => {
    const l = levelsFromNative({ bass: 0.5, mid: null, treble: 'x', volume: 0.25, spectrum: [0.1, null, 0.3] } as any);
    expect([l.bass, l.mid, l.treble, l.volume]).toEqual([0.5, 0, 0, 0.25]);
    expect(l.spectrum.slice(0, 4)).toEqual([0.1, 0, 0.3, 0]);
    expect(l.spectrum).toHaveLength(64);
    expect(levelsFromNative({ bass: 1 } as any).spectrum.every((v) => v === 0)).toBe(true);
  });
});
