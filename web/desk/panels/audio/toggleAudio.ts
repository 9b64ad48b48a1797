// Starts or stops the desk's sound. Starting happens inside the operator's click or key press,
// so the browser lets the audio context run; a source that failed is tried again.
import { useStore } from '../../../shared/store';
import { getAudioEngine } from '../../../visual/audio/audioEngineHolder';

export function startEngineNow(): void {
  const s = useStore.getState();
  getAudioEngine()
    .start(s.audioSource, s.audioFileUrl, s.audioInputDeviceId, s.audioOutputDeviceId)
    .catch((error) => console.warn('[audio] falha ao iniciar:', error));
}

export function toggleAudio(): void {
  const s = useStore.getState();
  s.setAudioStarted(!s.audioStarted);
  if (!s.audioStarted) startEngineNow();
}
