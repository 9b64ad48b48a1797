// The page's cut: one timeline per page, replayed on every effect change in the store and sent
// to the renderer; the address key `studio` also opens the timeline editor.
import { CutTimeline, replayCutOnEffectChange, type CutSource } from '../visual/cut';
import type { TransitionTerms } from '../visual/uniforms';

// One timeline per page, built when the first canvas mounts and kept for the page's life
// (the timeline editor edits this one).
let pageTimeline: CutTimeline | null = null;
export function pageCutTimeline(): CutTimeline {
  pageTimeline ??= new CutTimeline();
  return pageTimeline;
}

/**
 * Connects the page's timeline to a renderer and to the store's effect changes; the address
 * key `studio` also opens the timeline editor. Returns the disconnect.
 */
export function attachPageCut(store: CutSource, setTransicao: (terms: TransitionTerms) => void): () => void {
  const timeline = pageCutTimeline();
  timeline.setSink(setTransicao);
  const stop = replayCutOnEffectChange(store, timeline);
  if (typeof location !== 'undefined' && new URLSearchParams(location.search).has('studio'))
    void import('../visual/cutStudio').then((m) => m.openCutStudio(timeline));
  return () => {
    stop();
    timeline.setSink(null);
  };
}
