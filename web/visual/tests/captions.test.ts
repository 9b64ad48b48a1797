// The caption configuration handed to the renderer, from the store's caption fields.
import { describe, expect, it } from 'vitest';
import { captionConfig, validCaption, type CaptionFields } from '../captions';

const BASE: CaptionFields = {
  captionEnabled: true,
  captionMode: 'manual',
  captionText: 'boa noite',
  captionCues: [
    { time: 4.5, text: 'segunda' },
    { time: 0, text: 'primeira' },
    { time: 4.5, text: 'outra segunda' },
  ],
  captionPosition: 'top',
  captionSize: 0.05,
  captionColor: '#ff0',
  audioTime: 0,
};

describe('caption configuration', () => {
  it.each<[string, Partial<CaptionFields>, string | null]>([
    ['manual text', {}, 'boa noite'],
    ['captions off', { captionEnabled: false }, null],
    ['spaces only', { captionText: '   ' }, null],
    ['lyrics before the first cue', { captionMode: 'lyrics', captionCues: [{ time: 2, text: 'x' }], audioTime: 1.9 }, null],
    ['lyrics at exactly a cue', { captionMode: 'lyrics', audioTime: 4.5 }, 'segunda'],
    ['lyrics between cues', { captionMode: 'lyrics', audioTime: 3 }, 'primeira'],
  ])('%s', (_n, f, text) => {
    const c = captionConfig({ ...BASE, ...f });
    expect(c && c.text).toBe(text);
    if (c) expect(c).toEqual({ text, position: 'top', size: 0.05, color: '#ff0' });
  });

  it('takes a received configuration only when it has text, filling what is malformed', () => {
    expect(validCaption({ text: ' ' })).toBeNull();
    expect(validCaption('texto')).toBeNull();
    expect(validCaption({ text: 'oi', size: 'grande', position: 'top' })).toEqual({ text: 'oi', position: 'top', size: 0.07, color: '#ffffff' });
  });
});
