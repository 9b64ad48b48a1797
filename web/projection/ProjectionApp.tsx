// The stage page: nothing but the picture. It mirrors the desk through the remote state and
// starts from what its address asks for: ?preset=<effect>&look=<look>&demo=1.
import { useControleRemoto } from '../shared/remote';
import { useStore } from '../shared/store';
import { ANALOG_PRESETS } from '../model/analogRack';
import { PRESETS } from '../model/catalog';
import { VisualCanvas } from '../wiring/VisualCanvas';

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

export function StageApp() {
  useControleRemoto('espelho');
  return (
    <div style={{ position: 'fixed', inset: 0, background: '#000' }}>
      <VisualCanvas stage />
    </div>
  );
}
