import { AudioEngine } from './AudioEngine';

// The page's single audio engine, made on first use and kept for the page's life. Panels
// (transport, output device, recording) reach it through the holder.
export const audioEngineHolder: { current: AudioEngine | null } = { current: null };

export function getAudioEngine(): AudioEngine {
  if (!audioEngineHolder.current) audioEngineHolder.current = new AudioEngine();
  return audioEngineHolder.current;
}
