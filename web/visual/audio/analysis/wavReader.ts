// Reading the samples of a RIFF/WAVE file straight from its bytes (integer PCM of 8 to 32 bits,
// or 32-bit float), one window at a time, without decoding the whole file.

export interface WavLayout {
  dataStart: number; // byte offset of the first sample frame
  frames: number;
  rate: number;
  channels: number;
  bits: number;
  float: boolean;
}

// The layout from the file's first bytes, or null when they are not a WAV file this reader
// understands.
export function readWavLayout(head: Uint8Array, fileSize: number): WavLayout | null {
  const v = new DataView(head.buffer, head.byteOffset, head.byteLength);
  const tag = (o: number) => String.fromCharCode(head[o], head[o + 1], head[o + 2], head[o + 3]);
  if (head.length < 12 || tag(0) !== 'RIFF' || tag(8) !== 'WAVE') return null;
  let fmt: { format: number; channels: number; rate: number; bits: number } | null = null;
  for (let o = 12; o + 8 <= head.length;) {
    const size = v.getUint32(o + 4, true);
    if (tag(o) === 'fmt ' && o + 24 <= head.length) {
      let format = v.getUint16(o + 8, true);
      if (format === 0xfffe && size >= 40 && o + 34 <= head.length) format = v.getUint16(o + 32, true); // extensible: the sub-format
      fmt = {
        format,
        channels: v.getUint16(o + 10, true),
        rate: v.getUint32(o + 12, true),
        bits: v.getUint16(o + 22, true),
      };
    }
    if (tag(o) === 'data') {
      if (!fmt || fmt.channels < 1 || fmt.rate < 1) return null;
      const float = fmt.format === 3;
      if (!(fmt.format === 1 && [8, 16, 24, 32].includes(fmt.bits)) && !(float && fmt.bits === 32)) return null;
      const dataStart = o + 8;
      const frameBytes = (fmt.bits / 8) * fmt.channels;
      const frames = Math.floor(Math.min(size, fileSize - dataStart) / frameBytes);
      return { dataStart, frames, rate: fmt.rate, channels: fmt.channels, bits: fmt.bits, float };
    }
    o += 8 + size + (size & 1);
  }
  return null;
}

// The first channel of the frames [from, from + count), as the Web Audio decoder scales them.
export function firstChannelOf(bytes: ArrayBuffer, w: WavLayout, count: number): Float32Array {
  const v = new DataView(bytes);
  const step = (w.bits / 8) * w.channels;
  const n = Math.min(count, Math.floor(bytes.byteLength / step));
  const out = new Float32Array(n);
  for (let i = 0, o = 0; i < n; i++, o += step) {
    if (w.float) out[i] = v.getFloat32(o, true);
    else if (w.bits === 16) out[i] = v.getInt16(o, true) / 32768;
    else if (w.bits === 8) out[i] = (v.getUint8(o) - 128) / 128;
    else if (w.bits === 24) out[i] = (v.getUint8(o) | (v.getUint8(o + 1) << 8) | (v.getInt8(o + 2) << 16)) / 8388608;
    else out[i] = v.getInt32(o, true) / 2147483648;
  }
  return out;
}
