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

// While something captures the canvas (a recording, the browser's second screen) its drawing
// buffer keeps the chosen output size; only the passes inside it may draw smaller.
const captureHolds = new Set<string>();
const captureListeners = new Set<() => void>();

/** Marks (or clears) a capture of the renderer's canvas named `who`; call before capturing. */
export function holdCanvasSize(who: string, on: boolean): void {
  const had = captureHolds.size > 0;
  if (on) captureHolds.add(who);
  else captureHolds.delete(who);
  if (had !== captureHolds.size > 0) for (const f of captureListeners) f();
}

export function canvasSizeHeld(): boolean {
  return captureHolds.size > 0;
}

/** The hold a take of the output makes. */
export const TAKE_HOLD = 'gravacao';

/**
 * A take records the output picture itself: 16:9 at the chosen height whatever the preview's
 * shape, and without the keystone warp (mapping the picture onto a surface is the projector's
 * business, not the recording's).
 */
export function recordingTake(): boolean {
  return captureHolds.has(TAKE_HOLD);
}

export function onCanvasHoldChange(f: () => void): () => void {
  captureListeners.add(f);
  return () => captureListeners.delete(f);
}
