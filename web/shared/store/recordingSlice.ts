// Takes: whether one is being recorded, for how long, and the list of finished ones (each
// one's blob URL is given back when it is deleted).
import { revokeBlobUrl } from './blobUrls';
import type { GetFields, SetFields } from './sliceTypes';

export type RecordingEntry = Record<string, unknown> & { id: string; url?: string };

export interface RecordingState {
  recording: boolean;
  recordElapsed: number;
  recordings: RecordingEntry[];
}

export interface RecordingActions {
  setRecording(b: boolean): void;
  setRecordElapsed(ms: number): void;
  addRecording(entry: RecordingEntry): void;
  deleteRecording(id: string): void;
}

export function initialRecordingState(): RecordingState {
  return { recording: false, recordElapsed: 0, recordings: [] };
}

export function recordingSlice(set: SetFields<RecordingState>, get: GetFields<RecordingState>): RecordingActions {
  return {
    setRecording: (b) => set({ recording: b }),
    setRecordElapsed: (ms) => set({ recordElapsed: ms }),
    addRecording: (entry) => set((s) => ({ recordings: [entry, ...s.recordings] })),
    deleteRecording: (id) => {
      const entry = get().recordings.find((r) => r.id === id);
      if (!entry) return;
      revokeBlobUrl(entry.url);
      set((s) => ({ recordings: s.recordings.filter((r) => r.id !== id) }));
    },
  };
}
