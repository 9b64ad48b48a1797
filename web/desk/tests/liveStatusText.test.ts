// The live box's status line: what the operator reads of the director's report.
import { describe, expect, it } from 'vitest';
import { liveStatusText } from '../panels/audio/LiveBox';

describe('live status line', () => {
  it.each([
    [false, null, 'áudio parado — inicie a fonte'],
    [true, null, 'ouvindo…'],
    [true, { bpm: 0, energy: 0.01, preset: 'waves', aguardando: 'silêncio' }, 'silêncio — sem material pra dirigir'],
    // the candidate by the name the effect grid shows, not its id
    [
      true,
      { bpm: 124, energy: 0.314, preset: 'waves', proximo: 'laser-grid', faltaSeg: 7 },
      '124 BPM · energia 31% · quer entrar em Grade Laser em 7s',
    ],
    [true, { bpm: 0, energy: 0.2, preset: 'waves', proximo: null, faltaSeg: 0 }, 'sem batida · energia 20% · seguindo'],
  ])('audio started %s, status %j: %s', (started, status, text) => {
    expect(liveStatusText(started, status)).toBe(text);
  });
});
