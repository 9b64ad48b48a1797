// Which caption the renderer shows: none when captions are off, the fixed text in manual
// mode, and in lyrics mode the cue whose time was reached last.
import type { Caption } from './captions';

/** Where a caption can sit, with the desk's names for the places. */
export const CAPTION_POSITIONS = [
  { id: 'top', title: 'Topo' },
  { id: 'center', title: 'Centro' },
  { id: 'bottom', title: 'Rodapé' },
] as const;
/** The caption's height as a share of the output's, as the desk's slider offers it. */
export const CAPTION_SIZE = { min: 0.03, max: 0.14 } as const;

export interface CaptionFields {
  captionEnabled: boolean;
  captionMode: string;
  captionText: string;
  captionCues: readonly unknown[];
  captionPosition: string;
  captionSize: number;
  captionColor: string;
  audioTime: number;
}

/** The text of the cue with the greatest time not after `time` (the first of equals); "" before the first. */
export function cueTextAt(cues: readonly unknown[], time: number): string {
  let best: { time: number; text: string } | null = null;
  for (const c of cues) {
    const cue = c as { time?: unknown; text?: unknown };
    if (typeof cue?.time !== 'number' || typeof cue.text !== 'string' || cue.time > time) continue;
    if (!best || cue.time > best.time) best = { time: cue.time, text: cue.text };
  }
  return best?.text ?? '';
}

export function captionFor(s: CaptionFields): Caption | null {
  if (!s.captionEnabled) return null;
  const text = s.captionMode === 'lyrics' ? cueTextAt(s.captionCues, s.audioTime) : s.captionText;
  return { text, position: s.captionPosition, size: s.captionSize, color: s.captionColor };
}

export function sameCaption(a: Caption | null, b: Caption | null): boolean {
  if (!a || !b) return a === b;
  return a.text === b.text && a.position === b.position && a.size === b.size && a.color === b.color;
}
