// The caption configuration the renderer draws: the text of the moment (manual text, or the
// lyrics cue for the playback time) with its position, size and colour; none when captions are
// off or the text is blank.
import type { Caption } from './VisualEngine';

export interface CaptionFields {
  captionEnabled: boolean;
  captionMode: string;
  captionText: string;
  captionCues: Record<string, unknown>[];
  captionPosition: string;
  captionSize: number;
  captionColor: string;
  audioTime: number;
}

/** The store fields the configuration depends on. */
export const CAPTION_KEYS = [
  'captionEnabled',
  'captionMode',
  'captionText',
  'captionCues',
  'captionPosition',
  'captionSize',
  'captionColor',
  'audioTime',
] as const satisfies readonly (keyof CaptionFields)[];

/** Text of the cue with the greatest time not after `time` (the first such in list order). */
export function cueTextAt(cues: Record<string, unknown>[], time: number): string {
  let best: { time: number; text: string } | null = null;
  for (const c of cues) {
    if (typeof c.time !== 'number' || typeof c.text !== 'string' || c.time > time) continue;
    if (!best || c.time > best.time) best = { time: c.time, text: c.text };
  }
  return best?.text ?? '';
}

export function captionConfig(s: CaptionFields): Caption | null {
  if (!s.captionEnabled) return null;
  const text = s.captionMode === 'lyrics' ? cueTextAt(s.captionCues, s.audioTime) : s.captionText;
  if (text.trim() === '') return null;
  return { text, position: s.captionPosition, size: s.captionSize, color: s.captionColor };
}

/** A caption configuration received from elsewhere, or null when it is not one. */
export function validCaption(v: unknown): Caption | null {
  if (!v || typeof v !== 'object') return null;
  const c = v as Record<string, unknown>;
  if (typeof c.text !== 'string' || c.text.trim() === '') return null;
  return {
    text: c.text,
    position: typeof c.position === 'string' ? c.position : 'bottom',
    size: typeof c.size === 'number' && Number.isFinite(c.size) ? c.size : 0.07,
    color: typeof c.color === 'string' ? c.color : '#ffffff',
  };
}

export function sameCaption(a: Caption | null, b: Caption | null): boolean {
  if (!a || !b) return a === b;
  return a.text === b.text && a.position === b.position && a.size === b.size && a.color === b.color;
}
