// Shared pointers to the desk page's renderer, so that modules without a reference to the
// canvas (recording, camera, remote commands, the store's feedback reset) can reach it.
import type { VisualEngine } from './VisualEngine';

let current: VisualEngine | null = null;
let resetFeedbackFn: (() => void) | null = null;

export const engineHolder = {
  get current(): VisualEngine | null {
    return current;
  },
  set(engine: VisualEngine): void {
    current = engine;
  },
  /** Clears the holder only if it still points at `engine`. */
  clear(engine: VisualEngine): void {
    if (current === engine) current = null;
  },
};

/** Registered by the renderer on construction; used by the store's `resetFeedback`. */
export function setEngineResetFeedback(fn: (() => void) | null): void {
  resetFeedbackFn = fn;
}

export function resetEngineFeedback(): void {
  resetFeedbackFn?.();
}
