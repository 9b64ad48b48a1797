// Timed lyrics in the LRC format: "[mm:ss.xx] text" lines, one cue per time tag.

export interface Cue {
  time: number;
  text: string;
}

const TAG = /\[(\d{1,2}):(\d{2})(?:[.:](\d{1,3}))?\]/g;

/** Every tagged line with text becomes one cue per tag; all cues sorted by time. */
export function parseLrc(source: string): Cue[] {
  const cues: Cue[] = [];
  for (const raw of source.split(/\r?\n/)) {
    const times: number[] = [];
    for (const m of raw.matchAll(TAG)) {
      const fraction = m[3] ? Number(`0.${m[3]}`) : 0;
      times.push(60 * Number(m[1]) + Number(m[2]) + fraction);
    }
    const text = raw.replace(TAG, '').trim();
    if (!text) continue;
    for (const time of times) cues.push({ time, text });
  }
  // stable: cues sharing a time keep their order in the text
  return cues.sort((a, b) => a.time - b.time);
}

/** "[mm:ss.ss] text", the way the lyrics area shows stored cues. */
export function formatCue(c: Cue): string {
  const minutes = Math.floor(c.time / 60);
  const seconds = (c.time - 60 * minutes).toFixed(2).padStart(5, '0');
  return `[${String(minutes).padStart(2, '0')}:${seconds}] ${c.text}`;
}

export function formatLrc(cues: readonly Cue[]): string {
  return cues.map(formatCue).join('\n');
}
