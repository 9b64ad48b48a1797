// The analog rack after the composite, and the requests to clear its feedback trail.
import { ANALOG_PRESETS, defaultAnalogRack, type AnalogRack } from '../../model/analogRack';
import type { SetFields } from './sliceTypes';

export interface RackState {
  analogRack: AnalogRack;
  /** Counts the requests to clear the feedback trail; each renderer clears its own when it changes. */
  feedbackResets: number;
}

export interface RackActions {
  setAnalogParam<K extends keyof AnalogRack>(key: K, value: AnalogRack[K]): void;
  setAnalogParams(partial: Partial<AnalogRack>): void;
  resetAnalog(): void;
  applyAnalogPreset(id: string): void;
  resetFeedback(): void;
  toggleFeedbackFreeze(): void;
}

export function initialRackState(): RackState {
  return { analogRack: defaultAnalogRack(), feedbackResets: 0 };
}

export function rackSlice(set: SetFields<RackState>): RackActions {
  return {
    setAnalogParam: (key, value) => set((s) => ({ analogRack: { ...s.analogRack, [key]: value } })),
    setAnalogParams: (partial) => set((s) => ({ analogRack: { ...s.analogRack, ...partial } })),
    resetAnalog: () => set({ analogRack: defaultAnalogRack() }),
    applyAnalogPreset: (id) => {
      const look = ANALOG_PRESETS.find((l) => l.id === id);
      if (look) set({ analogRack: { ...look.params } });
    },
    resetFeedback: () => set((s) => ({ feedbackResets: s.feedbackResets + 1 })),
    toggleFeedbackFreeze: () =>
      set((s) => ({ analogRack: { ...s.analogRack, feedbackFreeze: !s.analogRack.feedbackFreeze } })),
  };
}
