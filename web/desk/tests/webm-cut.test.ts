// The take's index cuts the recorder's stream at the stop press, whatever the slices the
// recorder hands it: what is written ends with the last block at or before the cut.
import { describe, expect, it } from 'vitest';
import { HEAD_ROOM, WebmIndex } from '../recording/webmIndex';

const el = (id: number[], body: number[]) => [...id, 0x80 | body.length, ...body];
const unknownSize = (id: number[]) => [...id, 0x01, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff];
const VIDEO = 1;
const AUDIO = 2;

// video every 100 ms and sound every 60 ms, in clusters of 1 s, as a recorder writes them
function stream(seconds: number): { bytes: Uint8Array; blocks: { track: number; time: number }[] } {
  const out = [
    ...el([0x1a, 0x45, 0xdf, 0xa3], el([0x42, 0x82], [0x77, 0x65, 0x62, 0x6d])),
    ...unknownSize([0x18, 0x53, 0x80, 0x67]),
    ...el([0x15, 0x49, 0xa9, 0x66], el([0x2a, 0xd7, 0xb1], [0x0f, 0x42, 0x40])),
    ...el(
      [0x16, 0x54, 0xae, 0x6b],
      [
        ...el([0xae], [...el([0xd7], [VIDEO]), ...el([0x83], [1])]),
        ...el([0xae], [...el([0xd7], [AUDIO]), ...el([0x83], [2])]),
      ],
    ),
  ];
  const blocks: { track: number; time: number }[] = [];
  for (let t = 0; t < seconds * 1000; t += 10) {
    if (t % 100 === 0) blocks.push({ track: VIDEO, time: t });
    if (t % 60 === 0) blocks.push({ track: AUDIO, time: t });
  }
  for (let c = 0; c < seconds; c++) {
    out.push(...unknownSize([0x1f, 0x43, 0xb6, 0x75]), ...el([0xe7], [(c * 1000) >> 8, (c * 1000) & 0xff]));
    for (const b of blocks.filter((x) => Math.floor(x.time / 1000) === c)) {
      const rel = b.time - c * 1000;
      const key = b.track === VIDEO && rel === 0 ? 0x80 : 0;
      out.push(...el([0xa3], [0x80 | b.track, rel >> 8, rel & 0xff, key, 1, 2, 3, 4, 5]));
    }
  }
  return { bytes: new Uint8Array(out), blocks };
}

/** Block times in a written file (past the index's head room), by walking its clusters. */
function writtenBlocks(file: Uint8Array): { track: number; time: number }[] {
  const found: { track: number; time: number }[] = [];
  let cluster = 0;
  for (let at = 0; at < file.length;) {
    if (file[at] === 0x1f && file[at + 1] === 0x43 && file[at + 2] === 0xb6 && file[at + 3] === 0x75) {
      at += 12;
    } else if (file[at] === 0xe7) {
      cluster = (file[at + 2] << 8) | file[at + 3];
      at += 4;
    } else if (file[at] === 0xa3) {
      found.push({ track: file[at + 2] & 0x7f, time: cluster + ((file[at + 3] << 8) | file[at + 4]) });
      at += 2 + (file[at + 1] & 0x7f);
    } else throw new Error(`unexpected byte ${file[at]} at ${at}`);
  }
  return found;
}

function record(bytes: Uint8Array, slice: number, cutMs: number) {
  const index = new WebmIndex();
  index.cutAt(cutMs);
  const parts: Uint8Array[] = [];
  for (let at = 0; at < bytes.length; at += slice) {
    parts.push(...index.feed(bytes.subarray(at, at + slice)));
  }
  const file = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    file.set(p, at);
    at += p.length;
  }
  return { index, file };
}

describe('a take cut at its stop press', () => {
  const { bytes, blocks } = stream(4);
  const headEnd = bytes.indexOf(0x1f, 20);

  it.each([
    [1, 2500],
    [7, 2500],
    [250, 2999],
    [4096, 3000],
    [bytes.length, 1234],
  ])('in slices of %i bytes, cut at %i ms, keeps every block up to the cut and none after', (slice, cut) => {
    const { index, file } = record(bytes, slice, cut);
    const kept = writtenBlocks(file.subarray(headEnd + HEAD_ROOM));
    expect(kept).toEqual(blocks.filter((b) => b.time <= cut));
    expect(index.reachedCut).toBe(true);
    expect(index.lastBlockTime).toBe(Math.max(...kept.map((b) => b.time)));
    // a cluster left with no block is dropped with what follows
    expect(file[file.length - 12]).not.toBe(0x1f);
  });

  it('does not cut before a block passes the cut, and counts the picture rate', () => {
    const { index, file } = record(bytes, 100, 10_000);
    expect(index.reachedCut).toBe(false);
    expect(writtenBlocks(file.subarray(headEnd + HEAD_ROOM))).toEqual(blocks);
    expect(index.videoRate).toBeCloseTo(10, 5);
    expect(index.hasBlocks).toBe(true);
  });

  it('a stream with a head and no block holds nothing', () => {
    const { index } = record(bytes.subarray(0, headEnd + 12), 50, 1000);
    expect(index.headReady).toBe(true);
    expect(index.hasBlocks).toBe(false);
  });
});
