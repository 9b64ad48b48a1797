// What the renderer on this page drew over the last second, for the preview's status line.
// Kept apart from the show's store: it changes every second and belongs to no show.
import { create } from 'zustand';

export interface RenderStatsState {
  /** Frames a second (0 before the first measured second). */
  fps: number;
  /** Fraction of the output size drawn now (1 = full). */
  scale: number;
  adaptive: boolean;
}

export const useRenderStats = create<RenderStatsState>()(() => ({ fps: 0, scale: 1, adaptive: true }));

/** The status text: "31 fps · escala 64%". */
export function statsText(s: RenderStatsState): string {
  const fps = s.fps > 0 ? `${Math.round(s.fps)} fps` : '— fps';
  return s.adaptive ? `${fps} · escala ${Math.round(s.scale * 100)}%` : `${fps} · escala fixa`;
}
