// The sound the picture listens to: the source and its problems, the levels of the last audio
// frame, the sensitivity, the devices, and the imported track with its transport.
import type { AudioLevels } from '../../bridge/native';
import { revokeBlobUrl } from './blobUrls';
import type { GetFields, SetFields } from './sliceTypes';

export type { AudioLevels };
export const SPECTRUM_BINS = 64;
export function silentLevels(): AudioLevels {
  return { bass: 0, mid: 0, treble: 0, volume: 0, spectrum: new Array(SPECTRUM_BINS).fill(0) };
}

export interface AudioState {
  audioStarted: boolean;
  audioSource: string;
  demoActive: boolean;
  // Why the beat stands in for the chosen source (refused, missing, busy, unplugged, stopped
  // sending), or null.
  audioProblem: string | null;
  audioLevels: AudioLevels;
  sensitivity: number;
  audioInputDeviceId: string;
  audioOutputDeviceId: string;
  audioFileName: string | null;
  audioFileUrl: string | null;
  audioTime: number;
  audioDuration: number;
  audioPlaying: boolean;
  audioVolume: number;
  audioLoop: boolean;
}

export interface AudioActions {
  setAudioStarted(b: boolean): void;
  setAudioSource(source: string): void;
  setDemoActive(b: boolean): void;
  setAudioProblem(p: string | null): void;
  setAudioLevels(levels: AudioLevels): void;
  setSensitivity(n: number): void;
  setAudioInputDeviceId(id: string): void;
  setAudioOutputDeviceId(id: string): void;
  setAudioProgress(time: number, duration: number, playing: boolean): void;
  setAudioPlaying(b: boolean): void;
  setAudioVolume(n: number): void;
  setAudioLoop(b: boolean): void;
  setAudioFile(name: string, url: string): void;
  clearAudioFile(): void;
}

export function initialAudioState(): AudioState {
  return {
    audioStarted: false,
    audioSource: 'mic',
    demoActive: false,
    audioProblem: null,
    audioLevels: silentLevels(),
    sensitivity: 1,
    audioInputDeviceId: 'default',
    audioOutputDeviceId: 'default',
    audioFileName: null,
    audioFileUrl: null,
    audioTime: 0,
    audioDuration: 0,
    audioPlaying: false,
    audioVolume: 1,
    audioLoop: false,
  };
}

export function audioSlice(set: SetFields<AudioState>, get: GetFields<AudioState>): AudioActions {
  return {
    setAudioStarted: (b) => set({ audioStarted: b }),
    setAudioSource: (source) => set({ audioSource: source }),
    setDemoActive: (b) => set({ demoActive: b }),
    setAudioProblem: (p) => set({ audioProblem: p }),
    setAudioLevels: (levels) => set({ audioLevels: levels }),
    setSensitivity: (n) => set({ sensitivity: n }),
    setAudioInputDeviceId: (id) => set({ audioInputDeviceId: id }),
    setAudioOutputDeviceId: (id) => set({ audioOutputDeviceId: id }),
    setAudioProgress: (time, duration, playing) =>
      set({ audioTime: time, audioDuration: duration, audioPlaying: playing }),
    setAudioPlaying: (b) => set({ audioPlaying: b }),
    setAudioVolume: (n) => set({ audioVolume: n }),
    setAudioLoop: (b) => set({ audioLoop: b }),
    setAudioFile: (name, url) => {
      const previous = get().audioFileUrl;
      if (previous && previous !== url) revokeBlobUrl(previous);
      set({
        audioFileName: name,
        audioFileUrl: url,
        audioSource: 'file',
        audioTime: 0,
        audioDuration: 0,
        audioPlaying: false,
      });
    },
    clearAudioFile: () => {
      revokeBlobUrl(get().audioFileUrl);
      set({ audioFileName: null, audioFileUrl: null, audioTime: 0, audioDuration: 0, audioPlaying: false });
    },
  };
}
