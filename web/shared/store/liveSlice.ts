// Live mode: the director that changes effects with the music, how long it dwells on one, what
// it last decided, and the analysis of the imported track it works from.
import { LIVE_DWELL_MAX, LIVE_DWELL_MIN } from '../../model/controlLimits';
import type { SetFields } from './sliceTypes';

export { LIVE_DWELL_MAX, LIVE_DWELL_MIN };

export interface LiveState {
  aiAnalyzing: boolean;
  aiError: string | null;
  aiResult: unknown | null;
  liveMode: boolean;
  liveDwellSec: number;
  liveStatus: unknown | null;
}

export interface LiveActions {
  setAiAnalyzing(b: boolean): void;
  setAiError(e: string | null): void;
  setAiResult(r: unknown | null): void;
  setLiveMode(b: boolean): void;
  setLiveDwellSec(n: number): void;
  setLiveStatus(s: unknown | null): void;
}

export function initialLiveState(): LiveState {
  return { aiAnalyzing: false, aiError: null, aiResult: null, liveMode: false, liveDwellSec: 20, liveStatus: null };
}

export function liveSlice(set: SetFields<LiveState>): LiveActions {
  return {
    setAiAnalyzing: (b) => set({ aiAnalyzing: b }),
    setAiError: (e) => set({ aiError: e }),
    setAiResult: (r) => set({ aiResult: r }),
    setLiveMode: (b) => set({ liveMode: b, liveStatus: null }),
    // the only clamping setter: the dwell comes from a typed number field
    setLiveDwellSec: (n) => set({ liveDwellSec: Math.min(LIVE_DWELL_MAX, Math.max(LIVE_DWELL_MIN, n)) }),
    setLiveStatus: (status) => set({ liveStatus: status }),
  };
}
