// What a MIDI control can drive: the learnable targets in the order the panel lists them, and
// how one value 0..127 moves each of them.
import type { AnalogRack } from '../../model/analogRack';
import { PRESETS } from '../../model/catalog';
import type { NumericParamKey } from '../../model/params';
import { rackValueAt, type RackNumberKey } from '../../model/rackControls';

export interface MidiMapping {
  channel: number; // 0..15, shown as 1..16
  cc: number; // controller number, or the note number of a pad
  target: string;
  label: string; // the target's label when it was learned
}

/** The store actions a target may call. */
export interface MidiTargetActions {
  preset: string;
  layers: readonly { id: string }[];
  setParam(key: NumericParamKey, value: number): void;
  setSensitivity(n: number): void;
  setPreset(id: string): void;
  updateLayer(id: string, partial: { opacity: number }): void;
  setAnalogParam<K extends keyof AnalogRack>(key: K, value: AnalogRack[K]): void;
  resetFeedback(): void;
  toggleFeedbackFreeze(): void;
}

export interface MidiTarget {
  id: string;
  label: string;
  /** Threshold targets act once when the control rises past the middle. */
  trigger?: boolean;
  apply(n: number, s: MidiTargetActions): void;
}

const param = (id: NumericParamKey, label: string, scale: (n: number) => number): MidiTarget => ({
  id,
  label,
  apply: (n, s) => s.setParam(id, scale(n)),
});

// A rack control sweeps the same range as its slider on the desk.
const rack = (id: RackNumberKey, label: string): MidiTarget => ({
  id,
  label,
  apply: (n, s) => s.setAnalogParam(id, rackValueAt(id, n)),
});

const layerOpacity = (index: number): MidiTarget => ({
  id: `layerOpacity${index}`,
  label: `Opacidade camada ${index + 1}`,
  apply: (n, s) => {
    const layer = s.layers[index];
    if (layer) s.updateLayer(layer.id, { opacity: n });
  },
});

/** The catalogue neighbour of the current effect, wrapping at both ends. */
function stepPreset(s: MidiTargetActions, step: 1 | -1): void {
  const at = PRESETS.findIndex((p) => p.id === s.preset);
  // an unknown effect counts as sitting just before the first (next) or on it (previous)
  const from = at >= 0 ? at : step === 1 ? -1 : 0;
  s.setPreset(PRESETS[(from + step + PRESETS.length) % PRESETS.length].id);
}

const same = (n: number) => n;

export const MIDI_TARGETS: readonly MidiTarget[] = [
  param('intensity', 'Intensidade', same),
  param('speed', 'Velocidade', (n) => 2 * n),
  param('hue', 'Matiz', same),
  param('reactivity', 'Reatividade', same),
  param('zoom', 'Zoom', (n) => 0.5 + 2.5 * n),
  param('warp', 'Distorção', same),
  param('blend', 'Mistura', same),
  param('kaleido', 'Simetria', (n) => 32 * n),
  param('complexity', 'Complexidade', same),
  param('saturation', 'Saturação', (n) => 2 * n),
  param('contrast', 'Contraste', (n) => 2 * n),
  param('exposure', 'Brilho', (n) => 0.25 + 3.75 * n),
  { id: 'sensitivity', label: 'Sensibilidade', apply: (n, s) => s.setSensitivity(0.3 + 2.7 * n) },
  { id: 'nextPreset', label: 'Próximo preset', trigger: true, apply: (_, s) => stepPreset(s, 1) },
  { id: 'prevPreset', label: 'Preset anterior', trigger: true, apply: (_, s) => stepPreset(s, -1) },
  layerOpacity(0),
  layerOpacity(1),
  layerOpacity(2),
  layerOpacity(3),
  rack('feedbackAmount', 'Feedback (intensidade)'),
  rack('feedbackZoom', 'Feedback (zoom)'),
  rack('feedbackRotate', 'Feedback (rotação)'),
  rack('mixerPosition', 'Mixer A/B (posição)'),
  rack('dirtyAmount', 'Dirty Mix (intensidade)'),
  rack('syncDrift', 'Dirty Mix (sync drift)'),
  rack('crtIntensity', 'CRT/VHS (intensidade)'),
  { id: 'resetFeedback', label: 'Resetar feedback', trigger: true, apply: (_, s) => s.resetFeedback() },
  { id: 'freezeFeedback', label: 'Congelar feedback', trigger: true, apply: (_, s) => s.toggleFeedbackFreeze() },
];

export function midiTarget(id: string): MidiTarget | undefined {
  return MIDI_TARGETS.find((t) => t.id === id);
}
