// The caption over the picture: fixed text or timed lyrics, where it sits and how it looks.
import type { SetFields } from './sliceTypes';

// Cues are kept as plain records; model/captionText.ts reads the time and text of each.
export type CaptionCue = Record<string, unknown>;

export interface CaptionState {
  captionEnabled: boolean;
  captionMode: string;
  captionText: string;
  captionCues: CaptionCue[];
  captionPosition: string;
  captionSize: number;
  captionColor: string;
}

export interface CaptionActions {
  setCaptionEnabled(b: boolean): void;
  setCaptionMode(mode: string): void;
  setCaptionText(text: string): void;
  setCaptionCues(cues: CaptionCue[]): void;
  setCaptionPosition(position: string): void;
  setCaptionSize(size: number): void;
  setCaptionColor(color: string): void;
}

export function initialCaptionState(): CaptionState {
  return {
    captionEnabled: false,
    captionMode: 'manual',
    captionText: '',
    captionCues: [],
    captionPosition: 'bottom',
    captionSize: 0.07,
    captionColor: '#ffffff',
  };
}

export function captionSlice(set: SetFields<CaptionState>): CaptionActions {
  return {
    setCaptionEnabled: (b) => set({ captionEnabled: b }),
    setCaptionMode: (mode) => set({ captionMode: mode }),
    setCaptionText: (text) => set({ captionText: text }),
    setCaptionCues: (cues) => set({ captionCues: cues }),
    setCaptionPosition: (position) => set({ captionPosition: position }),
    setCaptionSize: (size) => set({ captionSize: size }),
    setCaptionColor: (color) => set({ captionColor: color }),
  };
}
