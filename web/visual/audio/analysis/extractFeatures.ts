// Reads an imported track into the eight parts the features are measured on, and has the
// analysis worker measure them. A track up to FULL_DECODE_SECONDS long is decoded whole; a
// longer one (an hour-long mix) is read as eight windows of WINDOW_SECONDS, one in the middle
// of each eighth, so memory stays bounded whatever the length.
import type { TrackFeatures } from '../../live/heuristic';
import FeatureWorker from './featureWorker.ts?worker&inline';

export const FULL_DECODE_SECONDS = 360;
export const WINDOW_SECONDS = 30;
// A file whose length cannot be read beforehand is decoded whole only up to this size.
const UNKNOWN_LENGTH_MAX_BYTES = 48 * 1024 * 1024;
const DECODE_RATE = 48000;

// The track's length from its metadata, or NaN.
function probeDuration(url: string): Promise<number> {
  return new Promise((resolve) => {
    const el = document.createElement('audio');
    let done = false;
    const finish = (d: number) => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      el.removeAttribute('src');
      el.load();
      resolve(d);
    };
    const timer = setTimeout(() => finish(Number.NaN), 5000);
    el.preload = 'metadata';
    el.onloadedmetadata = () => finish(Number.isFinite(el.duration) ? el.duration : Number.NaN);
    el.onerror = () => finish(Number.NaN);
    el.src = url;
  });
}

async function decode(bytes: ArrayBuffer): Promise<AudioBuffer> {
  // an offline context decodes without opening an output device
  const ctx = new OfflineAudioContext(1, 1, DECODE_RATE);
  return ctx.decodeAudioData(bytes);
}

function firstChannel(buffer: AudioBuffer, from = 0, length = buffer.length - from): Float32Array {
  const out = new Float32Array(Math.max(0, length));
  buffer.copyFromChannel(out, 0, from);
  return out;
}

interface Wav {
  dataStart: number;
  dataBytes: number;
  blockAlign: number;
  byteRate: number;
  header: Uint8Array; // the bytes before the samples
}

// The sample layout of a RIFF/WAVE file, so a window of it can be cut on whole sample frames.
async function readWav(blob: Blob): Promise<Wav | null> {
  const head = new Uint8Array(await blob.slice(0, Math.min(blob.size, 1 << 16)).arrayBuffer());
  const v = new DataView(head.buffer);
  const tag = (o: number) => String.fromCharCode(head[o], head[o + 1], head[o + 2], head[o + 3]);
  if (head.length < 12 || tag(0) !== 'RIFF' || tag(8) !== 'WAVE') return null;
  let blockAlign = 0;
  let byteRate = 0;
  for (let o = 12; o + 8 <= head.length; ) {
    const size = v.getUint32(o + 4, true);
    if (tag(o) === 'fmt ' && o + 24 <= head.length) {
      byteRate = v.getUint32(o + 16, true);
      blockAlign = v.getUint16(o + 20, true);
    }
    if (tag(o) === 'data') {
      if (!blockAlign || !byteRate) return null;
      const dataStart = o + 8;
      return { dataStart, dataBytes: Math.min(size, blob.size - dataStart), blockAlign, byteRate, header: head.slice(0, dataStart) };
    }
    o += 8 + size + (size & 1);
  }
  return null;
}

// A small WAV file holding the frames [from, from + bytes) of the original.
async function wavWindow(blob: Blob, wav: Wav, from: number, bytes: number): Promise<ArrayBuffer> {
  const body = await blob.slice(wav.dataStart + from, wav.dataStart + from + bytes).arrayBuffer();
  const out = new Uint8Array(wav.header.length + body.byteLength);
  out.set(wav.header);
  out.set(new Uint8Array(body), wav.header.length);
  const v = new DataView(out.buffer);
  v.setUint32(4, out.length - 8, true);
  v.setUint32(wav.header.length - 4, body.byteLength, true);
  return out.buffer;
}

async function windows(blob: Blob, duration: number): Promise<{ segments: Float32Array[]; rate: number }> {
  const wav = await readWav(blob);
  const segments: Float32Array[] = [];
  for (let k = 0; k < 8; k++) {
    const centre = ((k + 0.5) / 8) * duration;
    const start = Math.max(0, centre - WINDOW_SECONDS / 2);
    let bytes: ArrayBuffer;
    if (wav) {
      const from = Math.floor((start * wav.byteRate) / wav.blockAlign) * wav.blockAlign;
      const length = Math.floor((WINDOW_SECONDS * wav.byteRate) / wav.blockAlign) * wav.blockAlign;
      bytes = await wavWindow(blob, wav, from, Math.min(length, wav.dataBytes - from));
    } else {
      // compressed streams made of self-contained frames (mp3) decode from any cut
      const from = Math.floor((start / duration) * blob.size);
      const length = Math.ceil((WINDOW_SECONDS / duration) * blob.size);
      bytes = await blob.slice(from, from + length).arrayBuffer();
    }
    const buffer = await decode(bytes);
    segments.push(firstChannel(buffer));
  }
  return { segments, rate: DECODE_RATE };
}

function measure(segments: Float32Array[], rate: number, duration: number): Promise<TrackFeatures> {
  return new Promise((resolve, reject) => {
    const worker: Worker = new FeatureWorker();
    worker.onmessage = (e: MessageEvent<{ features?: TrackFeatures; error?: string }>) => {
      worker.terminate();
      if (e.data.features) resolve(e.data.features);
      else reject(new Error(e.data.error ?? 'análise falhou'));
    };
    worker.onerror = (e) => {
      worker.terminate();
      reject(new Error(e.message || 'análise falhou'));
    };
    worker.postMessage(
      { segments, rate, duration },
      segments.map((s) => s.buffer),
    );
  });
}

// Feature record of the track at url; rejects when it cannot be fetched or decoded.
export async function extractFeatures(url: string): Promise<TrackFeatures> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  const blob = await response.blob();
  const probed = await probeDuration(url);
  if (Number.isFinite(probed) && probed > FULL_DECODE_SECONDS) {
    const { segments, rate } = await windows(blob, probed);
    return measure(segments, rate, probed);
  }
  if (!Number.isFinite(probed) && blob.size > UNKNOWN_LENGTH_MAX_BYTES) throw new Error('faixa longa demais e de duração desconhecida');
  const buffer = await decode(await blob.arrayBuffer());
  const L = Math.floor(buffer.length / 8);
  const segments = Array.from({ length: 8 }, (_, k) => firstChannel(buffer, k * L, L));
  return measure(segments, buffer.sampleRate, buffer.duration);
}
