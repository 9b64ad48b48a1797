// The rack's controls, declared once: the bounds of every number, the range and step each
// control sweeps, and the menus (mixer transitions, mixer sources, CRT colour modes). The desk's sliders, the phone's faders and the MIDI targets all read
// them here, so a knob, a finger and a mouse move a control over the same span.
import type { AnalogRack } from './analogRack';

export type RackNumberKey = { [K in keyof AnalogRack]: AnalogRack[K] extends number ? K : never }[keyof AnalogRack];

export interface RackRange {
  min: number;
  max: number;
  step: number;
}

export interface RackBounds {
  min: number;
  max: number;
  /** Whole numbers only (a menu index, a line count). */
  integer?: boolean;
}

const unit: RackBounds = { min: 0, max: 1 };
const signed: RackBounds = { min: -1, max: 1 };

/**
 * What each number of the rack may hold: a received document is clamped to it. The controls
 * sweep these bounds too, except where `rackRange` below narrows them.
 */
export const RACK_RANGES: Readonly<Record<RackNumberKey, RackBounds>> = {
  mix: unit,
  glide: { min: 0, max: 0.6 },
  feedbackAmount: unit,
  feedbackZoom: { min: 0.9, max: 1.1 },
  feedbackRotate: signed,
  feedbackX: { min: -0.3, max: 0.3 },
  feedbackY: { min: -0.3, max: 0.3 },
  feedbackWarp: unit,
  feedbackBlur: unit,
  feedbackPosterize: unit,
  feedbackColorShift: signed,
  mixerPosition: unit,
  mixerSoftness: unit,
  mixerAudioMod: unit,
  dirtyAmount: unit,
  syncDrift: unit,
  horizontalTear: unit,
  verticalRoll: unit,
  lineJitter: unit,
  phaseOffset: signed,
  colorBleed: unit,
  trackingError: unit,
  crtIntensity: unit,
  scanlines: unit,
  curvature: unit,
  vignette: unit,
  lumaNoise: unit,
  chromaNoise: unit,
  chromaAberration: unit,
  ghosting: unit,
  tapeJitter: unit,
  trackingLines: unit,
  dropout: unit,
  crtPosterize: unit,
  crtColorMode: { min: 0, max: 3, integer: true },
  halation: unit,
  chromaBleed: unit,
  scanlineCount: { min: 180, max: 1080, integer: true },
  brightness: signed,
  gamma: { min: 0.2, max: 3 },
  blackLevel: { min: 0, max: 0.5 },
  whiteClip: { min: 0.5, max: 1 },
  rgbGainR: { min: 0, max: 2 },
  rgbGainG: { min: 0, max: 2 },
  rgbGainB: { min: 0, max: 2 },
  enhancerAudioPulse: unit,
};

/** The mixer's transitions, in menu order. */
export const MIXER_MODES: readonly (readonly [id: string, name: string])[] = [
  ['cut', 'Cut'],
  ['crossfade', 'Crossfade'],
  ['wipe-h', 'Wipe horizontal'],
  ['wipe-v', 'Wipe vertical'],
  ['wipe-radial', 'Wipe radial'],
  ['luma', 'Luma key'],
  ['chroma', 'Chroma key'],
];
/** What the mixer's source B can be. */
export const MIXER_SOURCES_B: readonly string[] = ['none', 'camera'];
/** The CRT colour modes; `crtColorMode` is an index into this list. */
export const CRT_COLOR_MODES: readonly string[] = ['Normal', 'Monocromático', 'Invertido', 'Colorize'];

// What the controls sweep, where it is narrower than what the value may hold or steps finer
// or coarser than 0.01.
const SWEEPS: Partial<Record<RackNumberKey, Partial<RackRange>>> = {
  // past 0.95 the loop never fades and the picture burns in
  feedbackAmount: { max: 0.95 },
  feedbackZoom: { step: 0.005 },
  feedbackX: { step: 0.005 },
  feedbackY: { step: 0.005 },
  scanlineCount: { step: 10 },
};

/** The range and step a slider, a fader or a knob moves `key` over. */
export function rackRange(key: RackNumberKey): RackRange {
  const { min, max } = RACK_RANGES[key];
  return { min, max, step: 0.01, ...SWEEPS[key] };
}

/** The control's value at `n` (0..1) of its range, as a knob sweeping the whole span gives. */
export function rackValueAt(key: RackNumberKey, n: number): number {
  const { min, max } = rackRange(key);
  return min + (max - min) * n;
}
