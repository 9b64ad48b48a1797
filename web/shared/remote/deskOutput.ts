// What the projection window needs beyond the show itself to put on the projector the picture
// the operator aligned at the desk: the keystone corners and switch, the adaptive-resolution switch, and the caption of the
// moment. The desk adds these keys to its snapshot; only the projection window applies them
// (phones ignore them, and a document without them leaves the projection window as it was).
import { captionFor } from '../../model/captionText';
import { validKeystone } from '../../model/keystone';
import type { DeskState } from '../store';
import { useStore } from '../store';
import type { Doc } from './json';

/** The desk's output keys: corners, mapping switch, and the caption it shows now (or null). */
export function deskOutput(s: DeskState): Doc {
  const c = captionFor(s);
  return {
    keystone: s.keystone,
    keystoneEnabled: s.keystoneEnabled,
    resolucaoAdaptativa: s.adaptiveResolution,
    legenda: c && c.text.trim() ? c : null,
  };
}

const finito = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

/** Applies the output keys that changed (`mudou`) to the projection window's store. */
export function applyDeskOutput(doc: Doc, mudou: (k: string) => boolean): void {
  const store = useStore.getState();
  if (mudou('keystone')) {
    const k = validKeystone(doc.keystone);
    if (k) store.setKeystone(k);
  }
  if (mudou('keystoneEnabled') && typeof doc.keystoneEnabled === 'boolean')
    store.setKeystoneEnabled(doc.keystoneEnabled);
  if (mudou('resolucaoAdaptativa') && typeof doc.resolucaoAdaptativa === 'boolean')
    store.setAdaptiveResolution(doc.resolucaoAdaptativa);
  if (!mudou('legenda')) return;
  const c = doc.legenda as Record<string, unknown> | null;
  if (c === null) {
    store.setCaptionEnabled(false);
    return;
  }
  if (typeof c !== 'object' || typeof c.text !== 'string') return;
  // the projection window shows the desk's caption of the moment as its fixed text
  store.setCaptionMode('manual');
  store.setCaptionText(c.text);
  if (typeof c.position === 'string') store.setCaptionPosition(c.position);
  if (finito(c.size)) store.setCaptionSize(c.size);
  if (typeof c.color === 'string') store.setCaptionColor(c.color);
  store.setCaptionEnabled(true);
}
