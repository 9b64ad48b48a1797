// The stage page: nothing but the picture. It mirrors the desk through the remote state and
// starts from what its address asks for: ?preset=<effect>&look=<look>&demo=1.
import { useEffect } from 'react';
import { noApp, projecaoTelaCheia } from '../shared/desktop';
import { useControleRemoto } from '../shared/remote';
import { useStore } from '../shared/store';
import { ANALOG_PRESETS } from '../visual/analogRack';
import { PRESETS } from '../visual/catalog';
import { VisualCanvas } from '../visual/VisualCanvas';

/** Applies the page address's query keys to the store, once at start. */
export function aplicarEndereco(search: string): void {
  const q = new URLSearchParams(search);
  const s = useStore.getState();
  const preset = q.get('preset');
  if (preset && PRESETS.some((p) => p.id === preset)) s.setPreset(preset);
  const look = q.get('look');
  if (look && ANALOG_PRESETS.some((l) => l.id === look)) s.applyAnalogPreset(look);
  if (q.get('demo') === '1') {
    s.setAudioSource('demo');
    s.setAudioStarted(true);
  }
}

/**
 * Esc takes the projection window out of full screen. The window, not its document, is full
 * screen (the desk and the phones put it there natively), so the browser's own Esc does nothing.
 */
function useEscLeavesFullScreen(): void {
  useEffect(() => {
    if (!noApp()) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') void projecaoTelaCheia(false);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}

export function StageApp() {
  useControleRemoto('espelho');
  useEscLeavesFullScreen();
  return (
    <div style={{ position: 'fixed', inset: 0, background: '#000' }}>
      <VisualCanvas stage />
    </div>
  );
}
