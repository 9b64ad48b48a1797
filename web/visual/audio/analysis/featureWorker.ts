// The analysis worker: filters and correlates off the page's thread.
import { trackFeatures } from './trackFeatures';

export interface FeatureRequest {
  segments: Float32Array[];
  rate: number;
  duration: number;
}

self.onmessage = (e: MessageEvent<FeatureRequest>) => {
  try {
    const { segments, rate, duration } = e.data;
    (self as unknown as Worker).postMessage({ features: trackFeatures(segments, rate, duration) });
  } catch (error) {
    (self as unknown as Worker).postMessage({ error: String(error) });
  }
};
