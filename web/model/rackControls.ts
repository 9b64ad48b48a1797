// The rack's controls, declared once: the range and step of every numeric control, and the
// mixer's transition modes. The desk's sliders, the phone's faders and the MIDI targets all read
// them here, so a knob, a finger and a mouse move a control over the same span.
import type { AnalogRack } from './analogRack';

export type RackNumberKey = { [K in keyof AnalogRack]: AnalogRack[K] extends number ? K : never }[keyof AnalogRack];

export interface RackRange {
  min: number;
  max: number;
  step: number;
}

const DEFAULT_RANGE: RackRange = { min: 0, max: 1, step: 0.01 };

// Only the controls that differ from 0..1 in steps of 0.01 are listed.
const RANGES: Partial<Record<RackNumberKey, Partial<RackRange>>> = {
  glide: { max: 0.6 },
  // past 0.95 the loop never fades and the picture burns in
  feedbackAmount: { max: 0.95 },
  feedbackZoom: { min: 0.9, max: 1.1, step: 0.005 },
  feedbackRotate: { min: -1 },
  feedbackX: { min: -0.3, max: 0.3, step: 0.005 },
  feedbackY: { min: -0.3, max: 0.3, step: 0.005 },
  feedbackColorShift: { min: -1 },
  phaseOffset: { min: -1 },
  scanlineCount: { min: 180, max: 1080, step: 10 },
  brightness: { min: -1 },
  gamma: { min: 0.2, max: 3 },
  blackLevel: { max: 0.5 },
  whiteClip: { min: 0.5 },
  rgbGainR: { max: 2 },
  rgbGainG: { max: 2 },
  rgbGainB: { max: 2 },
};

export function rackRange(key: RackNumberKey): RackRange {
  return { ...DEFAULT_RANGE, ...RANGES[key] };
}

/** The control's value at `n` (0..1) of its range, as a knob sweeping the whole span gives. */
export function rackValueAt(key: RackNumberKey, n: number): number {
  const { min, max } = rackRange(key);
  return min + (max - min) * n;
}

/** The mixer's transitions from the picture (A) to the camera (B), in the shader's order. */
export const MIXER_MODES: readonly { id: string; label: string }[] = [
  { id: 'cut', label: 'Cut' },
  { id: 'crossfade', label: 'Crossfade' },
  { id: 'wipe-h', label: 'Wipe horizontal' },
  { id: 'wipe-v', label: 'Wipe vertical' },
  { id: 'wipe-radial', label: 'Wipe radial' },
  { id: 'luma', label: 'Luma key' },
  { id: 'chroma', label: 'Chroma key' },
];
