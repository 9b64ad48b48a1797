// Shared pointer to the desk page's renderer, so that modules without a reference to the
// canvas (recording, the second screen, tests) can reach it.
import type { VisualEngine } from './VisualEngine';

let current: VisualEngine | null = null;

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
