// The analysis worker: reads a WAV file's windows itself, filters and correlates, all off the
// page's thread.
import { parts } from './segments';
import { trackFeatures, type TrackFeatures } from './trackFeatures';
import { firstChannelOf, type WavLayout } from './wavReader';

export type FeatureRequest =
  | { kind: 'wav'; file: Blob; layout: WavLayout }
  | { kind: 'samples'; segments: Float32Array[]; rate: number; duration: number };

async function wavSegments(file: Blob, w: WavLayout): Promise<Float32Array[]> {
  const step = (w.bits / 8) * w.channels;
  const out: Float32Array[] = [];
  for (const [from, count] of parts(w.frames, w.frames / w.rate)) {
    const at = w.dataStart + from * step;
    out.push(firstChannelOf(await file.slice(at, at + count * step).arrayBuffer(), w, count));
  }
  return out;
}

async function measure(req: FeatureRequest): Promise<TrackFeatures> {
  if (req.kind === 'samples') return trackFeatures(req.segments, req.rate, req.duration);
  return trackFeatures(await wavSegments(req.file, req.layout), req.layout.rate, req.layout.frames / req.layout.rate);
}

self.onmessage = (e: MessageEvent<FeatureRequest>) => {
  measure(e.data).then(
    (features) => (self as unknown as Worker).postMessage({ features }),
    (error) => (self as unknown as Worker).postMessage({ error: String(error) }),
  );
};
