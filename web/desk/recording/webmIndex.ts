// Chromium's recorder writes WebM as a live stream: no duration, no cues, segment and clusters
// of unknown size, so players cannot seek and tools show no length. This module reads the
// stream as it is recorded — keeping only the head (header, Info, Tracks: a few hundred bytes)
// and one cue per cluster — and, when the take ends, builds a head of the same length with the
// duration, a seek index plus a Cues element to append at the end.
//
// The file is laid out as: original head, a Void element of HEAD_ROOM bytes, the clusters. The
// new head fills exactly the original head plus the Void, so the clusters never move and a
// take of any length is finished by rewriting its first bytes and appending the cues.
//
// A take ends at the operator's press, while its recorder goes on delivering until it has caught
// up with it: once told the press's time, the index drops the first block past it and everything
// after, so the file holds what was shown between the presses and nothing later.

export const HEAD_ROOM = 256;

const ID = {
  EBML: 0x1a45dfa3,
  Segment: 0x18538067,
  SeekHead: 0x114d9b74,
  Seek: 0x4dbb,
  SeekID: 0x53ab,
  SeekPosition: 0x53ac,
  Info: 0x1549a966,
  TimecodeScale: 0x2ad7b1,
  Duration: 0x4489,
  Tracks: 0x1654ae6b,
  TrackEntry: 0xae,
  TrackNumber: 0xd7,
  TrackType: 0x83,
  Cluster: 0x1f43b675,
  Timecode: 0xe7,
  SimpleBlock: 0xa3,
  BlockGroup: 0xa0,
  Block: 0xa1,
  ReferenceBlock: 0xfb,
  Cues: 0x1c53bb6b,
  CuePoint: 0xbb,
  CueTime: 0xb3,
  CueTrackPositions: 0xb7,
  CueTrack: 0xf7,
  CueClusterPosition: 0xf1,
  Void: 0xec,
} as const;

const UNKNOWN = -1;

interface Header {
  id: number;
  size: number; // UNKNOWN for an unknown size
  length: number; // bytes of id and size
}

/** Reads an element header at `at`; null when the bytes end first. Throws on bytes that are not EBML. */
function readHeader(b: Uint8Array, at: number): Header | null {
  if (at >= b.length) return null;
  const first = b[at];
  const idLen = first >= 0x80 ? 1 : first >= 0x40 ? 2 : first >= 0x20 ? 3 : first >= 0x10 ? 4 : 0;
  if (idLen === 0) throw new Error('WebM inválido: id');
  if (at + idLen >= b.length) return null;
  let id = 0;
  for (let i = 0; i < idLen; i++) id = id * 256 + b[at + i];
  const s0 = b[at + idLen];
  let sizeLen = 1;
  while (sizeLen <= 8 && !(s0 & (0x80 >> (sizeLen - 1)))) sizeLen++;
  if (sizeLen > 8) throw new Error('WebM inválido: tamanho');
  if (at + idLen + sizeLen > b.length) return null;
  let size = s0 & (0xff >> sizeLen);
  let allOnes = size === 0xff >> sizeLen;
  for (let i = 1; i < sizeLen; i++) {
    const v = b[at + idLen + i];
    size = size * 256 + v;
    if (v !== 0xff) allOnes = false;
  }
  return { id, size: allOnes ? UNKNOWN : size, length: idLen + sizeLen };
}

function readUint(b: Uint8Array, at: number, n: number): number {
  let v = 0;
  for (let i = 0; i < n; i++) v = v * 256 + b[at + i];
  return v;
}

// ---- writing ----

function idBytes(id: number): number[] {
  const out: number[] = [];
  for (let v = id; v > 0; v = Math.floor(v / 256)) out.unshift(v % 256);
  return out;
}

/** A size as an EBML variable-length integer of `len` bytes (the shortest when omitted). */
function sizeBytes(size: number, len?: number): number[] {
  let n = len ?? 1;
  if (len === undefined) while (size >= 2 ** (7 * n) - 1) n++;
  const out: number[] = [];
  let v = size;
  for (let i = 0; i < n; i++) {
    out.unshift(v % 256);
    v = Math.floor(v / 256);
  }
  out[0] |= 0x80 >> (n - 1);
  return out;
}

function uintBytes(v: number): number[] {
  const out: number[] = [];
  do {
    out.unshift(v % 256);
    v = Math.floor(v / 256);
  } while (v > 0);
  return out;
}

function element(id: number, body: ArrayLike<number>): number[] {
  return [...idBytes(id), ...sizeBytes(body.length), ...Array.from(body)];
}

const uintElement = (id: number, v: number) => element(id, uintBytes(v));

function floatElement(id: number, v: number): number[] {
  const bytes = new Uint8Array(8);
  new DataView(bytes.buffer).setFloat64(0, v);
  return element(id, bytes);
}

/** A Void element of exactly `total` bytes (at least 2). */
export function voidElement(total: number): Uint8Array {
  if (total < 2) throw new Error('Void menor que 2 bytes');
  const sizeLen = total - 1 <= 127 ? 1 : 8;
  const out = new Uint8Array(total);
  out.set([ID.Void, ...sizeBytes(total - 1 - sizeLen, sizeLen)]);
  return out;
}

function concat(parts: Uint8Array[]): Uint8Array {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

// ---- reading the stream ----

interface CuePoint {
  time: number;
  clusterPosition: number; // from the start of the segment's data, in the written file
}

/**
 * Follows the recorder's bytes in order. `feed` answers the bytes to write for what it was
 * given: nothing until the head is complete, then the head and its room, then data unchanged.
 */
export class WebmIndex {
  private held: Uint8Array[] = [];
  private heldBytes = 0;
  private head: Uint8Array | null = null;
  private segmentHeaderAt = 0; // where the Segment element starts
  private segmentDataAt = 0; // where its data starts
  private infoRange: [number, number] | null = null;
  private tracksAt = 0;
  private videoTrack = 1;
  // Stream scanning after the head, in offsets of the original stream.
  private offset = 0; // original bytes consumed by the scanner
  private partial = new Uint8Array(0); // an element header split across slices
  // Bytes not yet handed out, from original offset `pendingAt`: the ones the cut could still
  // drop (a header not read whole, a block group not closed, a cluster with no block yet).
  private pending = new Uint8Array(0);
  private pendingAt = 0;
  private skip = 0;
  private clusterTime = 0;
  private clusterAt = 0;
  private clusterHasCue = false;
  private clusterHasBlock = false;
  private lastTime = 0;
  private blocks = 0;
  private videoFrames = 0;
  private firstVideoTime = 0;
  private lastVideoTime = 0;
  private cutMs = Infinity;
  private cutOffset = -1; // original offset where the kept stream ends, once a block passed the cut
  // The block group being read: video frames come in groups, and a group without a
  // ReferenceBlock is a keyframe.
  private group: { start: number; end: number; track: number; time: number; referenced: boolean } | null = null;
  readonly cues: CuePoint[] = [];

  /** Set when the bytes were not the WebM this module reads: they still pass through unchanged. */
  broken = false;

  get headReady(): boolean {
    return this.head !== null;
  }

  /** Milliseconds of the last block kept. */
  get lastBlockTime(): number {
    return this.lastTime;
  }

  /** Whether any block (a frame or a piece of sound) was kept. */
  get hasBlocks(): boolean {
    return this.blocks > 0;
  }

  /** Frames a second of the picture kept so far (0 before two frames came). */
  get videoRate(): number {
    const span = this.lastVideoTime - this.firstVideoTime;
    return this.videoFrames > 1 && span > 0 ? ((this.videoFrames - 1) * 1000) / span : 0;
  }

  /** Whether a block past the cut came: the kept stream is complete. */
  get reachedCut(): boolean {
    return this.cutOffset >= 0;
  }

  /** Blocks later than `ms` (on the take's clock) and all bytes after them are dropped. */
  cutAt(ms: number): void {
    this.cutMs = ms;
  }

  feed(bytes: Uint8Array): Uint8Array[] {
    if (this.broken) return [bytes];
    try {
      return this.follow(bytes);
    } catch (error) {
      console.warn('[gravar] índice do WebM desligado:', error);
      this.broken = true;
      const held = this.head ? [this.pending, bytes] : [...this.held, bytes];
      this.pending = new Uint8Array(0);
      this.held = [];
      return held.length > 1 && !this.head ? [concat(held)] : held;
    }
  }

  /**
   * Bytes still held when the take ends without reaching its cut: the tail the cut could have
   * dropped, or, for want of a complete head, the whole stream as it came.
   */
  flush(): Uint8Array[] {
    if (this.head) {
      const rest = this.pending;
      this.pending = new Uint8Array(0);
      return rest.length ? [rest] : [];
    }
    if (this.held.length === 0) return [];
    this.broken = true;
    const held = this.held;
    this.held = [];
    return held;
  }

  private follow(bytes: Uint8Array): Uint8Array[] {
    if (this.reachedCut) return [];
    if (this.head) {
      this.scan(bytes);
      return [this.release(concat([this.pending, bytes]))];
    }
    this.held.push(bytes);
    this.heldBytes += bytes.length;
    const all = concat(this.held);
    const headEnd = this.findHead(all);
    if (headEnd === null) {
      this.held = [all];
      if (this.heldBytes > 1 << 20) throw new Error('WebM inválido: cabeçalho longo demais');
      return [];
    }
    this.held = [];
    this.head = all.slice(0, headEnd);
    const rest = all.subarray(headEnd);
    this.offset = headEnd;
    this.pendingAt = headEnd;
    this.scan(rest);
    return [this.head, voidElement(HEAD_ROOM), this.release(rest)];
  }

  /**
   * Of `bytes` (the pending ones and the new, from `pendingAt`), hands out what the cut can no
   * longer drop, or all that comes before the cut once it is reached; keeps the rest pending.
   */
  private release(bytes: Uint8Array): Uint8Array {
    let upTo = this.cutOffset;
    if (!this.reachedCut) {
      upTo = this.offset - this.partial.length;
      if (this.group) upTo = Math.min(upTo, this.group.start);
      if (this.clusterAt > 0 && !this.clusterHasBlock) upTo = Math.min(upTo, this.clusterAt);
    }
    const n = Math.max(0, Math.min(bytes.length, upTo - this.pendingAt));
    this.pending = this.reachedCut ? new Uint8Array(0) : bytes.slice(n);
    this.pendingAt += n;
    return bytes.subarray(0, n);
  }

  /** The head's end (where the first Cluster starts), or null while more bytes are needed. */
  private findHead(b: Uint8Array): number | null {
    const ebml = readHeader(b, 0);
    if (!ebml) return null;
    if (ebml.id !== ID.EBML || ebml.size === UNKNOWN) throw new Error('WebM inválido: cabeçalho');
    const segAt = ebml.length + ebml.size;
    const seg = readHeader(b, segAt);
    if (!seg) return null;
    if (seg.id !== ID.Segment) throw new Error('WebM inválido: segmento');
    this.segmentHeaderAt = segAt;
    this.segmentDataAt = segAt + seg.length;
    let at = this.segmentDataAt;
    for (;;) {
      const h = readHeader(b, at);
      if (!h) return null;
      if (h.id === ID.Cluster) return at;
      if (h.size === UNKNOWN) throw new Error('WebM inválido: elemento sem tamanho');
      const end = at + h.length + h.size;
      if (end > b.length) return null;
      if (h.id === ID.Info) this.infoRange = [at, end];
      if (h.id === ID.Tracks) {
        this.tracksAt = at;
        this.findVideoTrack(b, at + h.length, end);
      }
      at = end;
    }
  }

  private findVideoTrack(b: Uint8Array, from: number, to: number): void {
    for (let at = from; at < to;) {
      const entry = readHeader(b, at)!;
      const end = at + entry.length + entry.size;
      if (entry.id === ID.TrackEntry) {
        let number = 0;
        let type = 0;
        for (let c = at + entry.length; c < end;) {
          const h = readHeader(b, c)!;
          if (h.id === ID.TrackNumber) number = readUint(b, c + h.length, h.size);
          if (h.id === ID.TrackType) type = readUint(b, c + h.length, h.size);
          c += h.length + h.size;
        }
        if (type === 1 && number > 0) this.videoTrack = number;
      }
      at = end;
    }
  }

  /** Walks clusters and their blocks, skipping block data, to note one cue per cluster. */
  private scan(bytes: Uint8Array): void {
    let b = bytes;
    let base = this.offset; // original offset of b[0]
    if (this.partial.length) {
      const joined = new Uint8Array(this.partial.length + bytes.length);
      joined.set(this.partial);
      joined.set(bytes, this.partial.length);
      b = joined;
      base -= this.partial.length;
      this.partial = new Uint8Array(0);
    }
    let at = 0;
    while (at < b.length) {
      if (this.skip > 0) {
        const n = Math.min(this.skip, b.length - at);
        this.skip -= n;
        at += n;
        continue;
      }
      if (this.group && base + at >= this.group.end) this.closeGroup();
      const h = readHeader(b, at);
      // the first four bytes of a block (track, time, flags) are read with its header
      const need = h && (h.id === ID.SimpleBlock || h.id === ID.Block) ? 4 : h && h.id === ID.Timecode ? h.size : 0;
      if (!h || at + h.length + need > b.length) {
        this.partial = b.slice(at);
        break;
      }
      const body = at + h.length;
      if (h.id === ID.Cluster) {
        this.closeGroup();
        this.clusterAt = base + at;
        this.clusterHasCue = false;
        this.clusterHasBlock = false;
        at = body; // enter: its children follow
        continue;
      }
      if (h.size === UNKNOWN) throw new Error('WebM inválido: elemento sem tamanho');
      if (h.id === ID.BlockGroup) {
        this.closeGroup();
        this.group = { start: base + at, end: base + body + h.size, track: 0, time: 0, referenced: false };
        at = body;
        continue;
      }
      if (h.id === ID.Timecode) {
        this.clusterTime = readUint(b, body, h.size);
      } else if (h.id === ID.SimpleBlock || h.id === ID.Block) {
        const track = b[body] & 0x7f;
        const rel = (b[body + 1] << 8) | b[body + 2];
        const time = this.clusterTime + (rel > 0x7fff ? rel - 0x10000 : rel);
        if (time > this.cutMs) {
          // a cluster with nothing kept goes too, so the file does not end on an empty one
          const from = this.group ? this.group.start : base + at;
          this.cutOffset = this.clusterHasBlock ? from : this.clusterAt;
          this.group = null;
          this.partial = new Uint8Array(0);
          this.skip = 0;
          return;
        }
        this.blocks++;
        this.clusterHasBlock = true;
        if (time > this.lastTime) this.lastTime = time;
        if (track === this.videoTrack) {
          if (this.videoFrames++ === 0) this.firstVideoTime = time;
          this.lastVideoTime = Math.max(this.lastVideoTime, time);
        }
        if (h.id === ID.SimpleBlock) {
          if (b[body + 3] & 0x80) this.keyframe(track, time);
        } else if (this.group) {
          this.group.track = track;
          this.group.time = time;
        }
      } else if (h.id === ID.ReferenceBlock && this.group) {
        this.group.referenced = true;
      }
      this.skip = h.size;
      at = body;
    }
    this.offset = base + b.length;
  }

  private closeGroup(): void {
    const g = this.group;
    this.group = null;
    if (g && !g.referenced) this.keyframe(g.track, g.time);
  }

  private keyframe(track: number, time: number): void {
    if (track !== this.videoTrack || this.clusterHasCue) return;
    this.clusterHasCue = true;
    this.cues.push({ time, clusterPosition: this.clusterAt + HEAD_ROOM - this.segmentDataAt });
  }

  /** The Cues element to append at the end of the written file. */
  cuesElement(): Uint8Array {
    this.closeGroup();
    const points = this.cues.flatMap((c) =>
      element(ID.CuePoint, [
        ...uintElement(ID.CueTime, c.time),
        ...element(ID.CueTrackPositions, [
          ...uintElement(ID.CueTrack, this.videoTrack),
          ...uintElement(ID.CueClusterPosition, c.clusterPosition),
        ]),
      ]),
    );
    return new Uint8Array(element(ID.Cues, points));
  }

  /**
   * The head to write over the first bytes of the file once the take is complete:
   * `fileSize` is the written size before the cues were appended, `durationMs` the take's length.
   */
  finishedHead(fileSize: number, durationMs: number): Uint8Array {
    const head = this.head;
    if (!head || !this.infoRange || this.broken) throw new Error('WebM sem cabeçalho');
    const [infoAt, infoEnd] = this.infoRange;
    const info = readHeader(head, infoAt)!;
    // Info's children without any Duration, then ours.
    const infoBody: number[] = [];
    for (let at = infoAt + info.length; at < infoEnd;) {
      const h = readHeader(head, at)!;
      const end = at + h.length + h.size;
      if (h.id !== ID.Duration) infoBody.push(...head.subarray(at, end));
      at = end;
    }
    infoBody.push(...floatElement(ID.Duration, durationMs));
    const newInfo = element(ID.Info, infoBody);

    const rel = (at: number) => at - this.segmentDataAt;
    const cuesAt = fileSize; // cues go right after the last written byte
    // The seek index comes first; Info moves after it, the rest of the head keeps its bytes.
    const seekHeadFor = (infoPos: number, tracksPos: number) =>
      element(ID.SeekHead, [
        ...element(ID.Seek, [...element(ID.SeekID, idBytes(ID.Info)), ...uintElement(ID.SeekPosition, infoPos)]),
        ...element(ID.Seek, [...element(ID.SeekID, idBytes(ID.Tracks)), ...uintElement(ID.SeekPosition, tracksPos)]),
        ...element(ID.Seek, [...element(ID.SeekID, idBytes(ID.Cues)), ...uintElement(ID.SeekPosition, rel(cuesAt))]),
      ]);
    // Every other head child (Tracks and anything else) keeps its bytes and order.
    const others: number[] = [];
    let tracksOffsetInOthers = -1;
    for (let at = this.segmentDataAt; at < head.length;) {
      const h = readHeader(head, at)!;
      const end = at + h.length + h.size;
      if (h.id !== ID.Info && h.id !== ID.SeekHead && h.id !== ID.Void) {
        if (at === this.tracksAt) tracksOffsetInOthers = others.length;
        others.push(...head.subarray(at, end));
      }
      at = end;
    }
    // Positions depend on the seek index's own length; two passes settle it.
    let seekHead = seekHeadFor(0, 0);
    for (let i = 0; i < 2; i++) {
      const infoPos = seekHead.length;
      const tracksPos = infoPos + newInfo.length + Math.max(0, tracksOffsetInOthers);
      seekHead = seekHeadFor(infoPos, tracksPos);
    }
    const total = head.length + HEAD_ROOM;
    const out = new Uint8Array(total);
    let at = 0;
    const put = (bytes: ArrayLike<number>) => {
      out.set(bytes, at);
      at += bytes.length;
    };
    put(head.subarray(0, this.segmentHeaderAt));
    // The segment keeps its unknown size: its clusters have unknown sizes too, which a sized
    // parent may not hold.
    put(head.subarray(this.segmentHeaderAt, this.segmentDataAt));
    put(seekHead);
    put(newInfo);
    put(others);
    const rest = total - at;
    if (rest < 2) throw new Error('WebM: cabeçalho novo não cabe');
    put(voidElement(rest));
    return out;
  }
}
