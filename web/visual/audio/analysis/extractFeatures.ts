// Reads an imported track and has the analysis worker measure its features. A WAV file goes to
// the worker whole (as a file handle: the worker reads only the parts it measures). Other
// formats are decoded here part by part from byte ranges (compressed frames decode from any
// cut), so no single decode holds the page's thread long, and an hour-long mix is never decoded
// whole; a format that cannot be cut is decoded whole when it is short enough.
import type { TrackFeatures } from '../../live/heuristic';
import FeatureWorker from './featureWorker.ts?worker&inline';
import { FULL_SECONDS, parts } from './segments';
import { readWavLayout } from './wavReader';
import type { FeatureRequest } from './featureWorker';

const DECODE_RATE = 48000;
// A file whose length cannot be read beforehand is decoded whole only up to this size.
const UNKNOWN_LENGTH_MAX_BYTES = 48 * 1024 * 1024;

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

function decode(bytes: ArrayBuffer): Promise<AudioBuffer> {
  // an offline context decodes without opening an output device
  return new OfflineAudioContext(1, 1, DECODE_RATE).decodeAudioData(bytes);
}

function firstChannel(buffer: AudioBuffer, from = 0, length = buffer.length - from): Float32Array {
  const out = new Float32Array(Math.max(0, length));
  buffer.copyFromChannel(out, 0, from);
  return out;
}

async function decodedParts(file: Blob, duration: number): Promise<FeatureRequest> {
  if (Number.isFinite(duration) && duration > 0) {
    try {
      const segments: Float32Array[] = [];
      for (const [from, length] of parts(file.size, duration))
        segments.push(firstChannel(await decode(await file.slice(from, from + length).arrayBuffer())));
      return { kind: 'samples', segments, rate: DECODE_RATE, duration };
    } catch (error) {
      if (duration > FULL_SECONDS) throw error;
      // a container that cannot be cut: whole, below
    }
  } else if (file.size > UNKNOWN_LENGTH_MAX_BYTES) {
    throw new Error('faixa longa demais e de duração desconhecida');
  }
  const buffer = await decode(await file.arrayBuffer());
  const L = Math.floor(buffer.length / 8);
  return {
    kind: 'samples',
    segments: Array.from({ length: 8 }, (_, k) => firstChannel(buffer, k * L, L)),
    rate: buffer.sampleRate,
    duration: buffer.duration,
  };
}

function inWorker(req: FeatureRequest): Promise<TrackFeatures> {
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
    worker.postMessage(req, req.kind === 'samples' ? req.segments.map((s) => s.buffer) : []);
  });
}

// Feature record of the track at url; rejects when it cannot be fetched or decoded.
export async function extractFeatures(url: string): Promise<TrackFeatures> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  const file = await response.blob();
  const layout = readWavLayout(new Uint8Array(await file.slice(0, 1 << 16).arrayBuffer()), file.size);
  if (layout && layout.frames >= 8) return inWorker({ kind: 'wav', file, layout });
  return inWorker(await decodedParts(file, await probeDuration(url)));
}
