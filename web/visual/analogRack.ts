// The analog rack record (post-processing settings) with its defaults and the twelve looks.
// The rack's passes draw from this record; the store keeps it under `analogRack`.

const defaults = {
  enabled: false,
  mix: 1,
  glide: 0.12,
  feedbackEnabled: false,
  feedbackAmount: 0.8,
  feedbackZoom: 1,
  feedbackRotate: 0,
  feedbackX: 0,
  feedbackY: 0,
  feedbackWarp: 0,
  feedbackBlur: 0,
  feedbackPosterize: 0,
  feedbackColorShift: 0,
  feedbackFreeze: false,
  mixerEnabled: false,
  mixerPosition: 0,
  mixerMode: 'crossfade',
  mixerSourceB: 'none',
  mixerSoftness: 0.1,
  mixerAudioMod: 0,
  dirtyEnabled: false,
  dirtyAmount: 0.5,
  syncDrift: 0.2,
  horizontalTear: 0.3,
  verticalRoll: 0.2,
  lineJitter: 0.3,
  phaseOffset: 0,
  colorBleed: 0.2,
  trackingError: 0.2,
  crtEnabled: false,
  crtIntensity: 0.5,
  scanlines: 0.3,
  curvature: 0.2,
  vignette: 0.3,
  lumaNoise: 0.1,
  chromaNoise: 0.1,
  chromaAberration: 0.15,
  ghosting: 0.1,
  tapeJitter: 0.1,
  trackingLines: 0.1,
  dropout: 0,
  crtPosterize: 0,
  crtColorMode: 0,
  halation: 0.25,
  chromaBleed: 0.35,
  scanlineCount: 480,
  enhancerEnabled: false,
  brightness: 0,
  gamma: 1,
  blackLevel: 0,
  whiteClip: 1,
  rgbGainR: 1,
  rgbGainG: 1,
  rgbGainB: 1,
  enhancerInvert: false,
  enhancerAudioPulse: 0,
};

export type AnalogRack = typeof defaults;
export const ANALOG_DEFAULTS: Readonly<AnalogRack> = Object.freeze(defaults);

export type RackNumberKey = { [K in keyof AnalogRack]: AnalogRack[K] extends number ? K : never }[keyof AnalogRack];

export interface RackRange {
  min: number;
  max: number;
  /** Whole numbers only (a menu index, a line count). */
  integer?: boolean;
}

const unit: RackRange = { min: 0, max: 1 };
const signed: RackRange = { min: -1, max: 1 };

/**
 * What each number of the rack may hold: the widest range any control sets (the desk's
 * sliders, the phone's faders, MIDI). The desk's sliders take their bounds from here unless
 * they show a narrower part of it, and a received document is clamped to it.
 */
export const RACK_RANGES: Readonly<Record<RackNumberKey, RackRange>> = {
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

export function defaultAnalogRack(): AnalogRack {
  return { ...ANALOG_DEFAULTS };
}

export interface AnalogLook {
  id: string;
  name: string;
  chip: string;
  description: string;
  /** The complete rack record of the look. */
  params: AnalogRack;
}

const look = (id: string, name: string, chip: string, description: string, over: Partial<AnalogRack>): AnalogLook => ({
  id,
  name,
  chip,
  description,
  params: { ...ANALOG_DEFAULTS, ...over },
});

export const ANALOG_PRESETS: readonly AnalogLook[] = [
  look('camera-feedback', 'Camera Feedback', 'CÂMERA', 'Câmera + feedback moderado + CRT leve', {
    enabled: true,
    feedbackEnabled: true,
    feedbackAmount: 0.82,
    feedbackZoom: 1.02,
    feedbackRotate: 0.05,
    feedbackWarp: 0.15,
    feedbackColorShift: 0.1,
    crtEnabled: true,
    scanlines: 0.2,
    curvature: 0.15,
    vignette: 0.25,
    mixerEnabled: true,
    mixerSourceB: 'camera',
    mixerMode: 'crossfade',
    mixerPosition: 0.4,
  }),
  look('dirty-time-warp', 'Dirty Time Warp', 'GLITCH', 'Dirty mix + vertical roll acentuado', {
    enabled: true,
    dirtyEnabled: true,
    dirtyAmount: 0.7,
    verticalRoll: 0.5,
    horizontalTear: 0.5,
    syncDrift: 0.4,
    colorBleed: 0.4,
    trackingError: 0.3,
    crtEnabled: true,
    crtIntensity: 0.3,
    chromaAberration: 0.2,
    tapeJitter: 0.15,
  }),
  look('tape-glitch', 'Tape Glitch', 'VHS', 'VHS agressivo, tracking e chroma shift', {
    enabled: true,
    crtEnabled: true,
    crtIntensity: 0.8,
    scanlines: 0.35,
    trackingLines: 0.4,
    tapeJitter: 0.4,
    dropout: 0.15,
    chromaAberration: 0.35,
    chromaNoise: 0.25,
    halation: 0.4,
    chromaBleed: 0.75,
    scanlineCount: 480,
    lumaNoise: 0.2,
    dirtyEnabled: true,
    dirtyAmount: 0.4,
    lineJitter: 0.4,
    trackingError: 0.4,
  }),
  look('feedback-wipes', 'Feedback Wipes', 'MIXER', 'Mixer A/B com wipe radial e feedback', {
    enabled: true,
    mixerEnabled: true,
    mixerMode: 'wipe-radial',
    mixerSourceB: 'none',
    mixerPosition: 0.5,
    mixerSoftness: 0.05,
    mixerAudioMod: 0.4,
    feedbackEnabled: true,
    feedbackAmount: 0.75,
    feedbackZoom: 0.98,
  }),
  look('acid-crt', 'Acid CRT', 'RGB', 'Feedback colorido, posterização e scanlines', {
    enabled: true,
    feedbackEnabled: true,
    feedbackAmount: 0.85,
    feedbackColorShift: 0.3,
    feedbackPosterize: 0.3,
    feedbackZoom: 1.04,
    feedbackRotate: 0.1,
    crtEnabled: true,
    crtIntensity: 0.7,
    scanlines: 0.4,
    crtPosterize: 0.25,
    crtColorMode: 3,
    enhancerEnabled: true,
    brightness: 0.1,
    gamma: 1.2,
    enhancerAudioPulse: 0.5,
  }),
  look('vhs-home-video', 'VHS 92', 'VHS 92', 'Fita caseira gasta: tracking, dropout e cor quente', {
    enabled: true,
    crtEnabled: true,
    crtIntensity: 0.85,
    scanlines: 0.25,
    trackingLines: 0.5,
    tapeJitter: 0.45,
    dropout: 0.2,
    chromaNoise: 0.3,
    halation: 0.45,
    chromaBleed: 0.7,
    scanlineCount: 480,
    lumaNoise: 0.25,
    chromaAberration: 0.3,
    ghosting: 0.35,
    curvature: 0.18,
    vignette: 0.35,
    dirtyEnabled: true,
    dirtyAmount: 0.35,
    trackingError: 0.45,
    colorBleed: 0.35,
    enhancerEnabled: true,
    brightness: 0.05,
    gamma: 1.1,
    rgbGainR: 1.08,
    rgbGainB: 0.95,
  }),
  look('camcorder-y2k', 'Y2K Cam', 'Y2K', 'Mini-DV dos anos 2000: limpo, frio, leve ruído', {
    enabled: true,
    crtEnabled: true,
    crtIntensity: 0.35,
    scanlines: 0.12,
    curvature: 0.06,
    vignette: 0.2,
    lumaNoise: 0.12,
    chromaNoise: 0.15,
    chromaAberration: 0.12,
    halation: 0.3,
    chromaBleed: 0.25,
    scanlineCount: 576,
    enhancerEnabled: true,
    brightness: 0.06,
    gamma: 1.05,
    whiteClip: 0.96,
    rgbGainB: 1.05,
  }),
  look('super8', 'Super 8', 'SUPER 8', 'Filme granulado, quente, vinheta forte e gate weave', {
    enabled: true,
    crtEnabled: true,
    crtIntensity: 0.6,
    scanlines: 0,
    curvature: 0.1,
    vignette: 0.55,
    lumaNoise: 0.45,
    chromaNoise: 0.1,
    dropout: 0.12,
    tapeJitter: 0.25,
    crtPosterize: 0.15,
    halation: 0.6,
    chromaBleed: 0.15,
    enhancerEnabled: true,
    brightness: 0.08,
    gamma: 1.15,
    rgbGainR: 1.15,
    rgbGainB: 0.82,
  }),
  look('security-cam', 'CFTV', 'CFTV', 'Circuito fechado: mono, contrastado e ruidoso', {
    enabled: true,
    crtEnabled: true,
    crtIntensity: 1,
    scanlines: 0.45,
    crtColorMode: 1,
    lumaNoise: 0.3,
    vignette: 0.4,
    trackingLines: 0.2,
    curvature: 0.12,
    halation: 0.15,
    chromaBleed: 0.4,
    scanlineCount: 320,
    enhancerEnabled: true,
    gamma: 1.4,
    blackLevel: 0.06,
    whiteClip: 0.92,
  }),
  look('mtv-90s', 'MTV 90s', 'MTV 90s', 'RGB estourado, rastro colorido e posterização', {
    enabled: true,
    feedbackEnabled: true,
    feedbackAmount: 0.7,
    feedbackZoom: 1.03,
    feedbackRotate: 0.08,
    feedbackColorShift: 0.25,
    feedbackPosterize: 0.4,
    crtEnabled: true,
    crtIntensity: 0.5,
    scanlines: 0.3,
    chromaAberration: 0.55,
    crtPosterize: 0.35,
    halation: 0.55,
    chromaBleed: 0.5,
    scanlineCount: 480,
    enhancerEnabled: true,
    gamma: 1.1,
    enhancerAudioPulse: 0.45,
  }),
  look('datamosh', 'Datamosh', 'MOSH', 'Sinal derretendo: tearing pesado e rastro borrado', {
    enabled: true,
    dirtyEnabled: true,
    dirtyAmount: 0.9,
    syncDrift: 0.7,
    horizontalTear: 0.8,
    verticalRoll: 0.3,
    lineJitter: 0.6,
    colorBleed: 0.6,
    trackingError: 0.6,
    feedbackEnabled: true,
    feedbackAmount: 0.88,
    feedbackBlur: 0.5,
    feedbackWarp: 0.3,
    crtEnabled: true,
    crtIntensity: 0.2,
    chromaAberration: 0.4,
    halation: 0.35,
    chromaBleed: 0.8,
  }),
  look('clean-analog', 'Clean Analog', 'CLEAN', 'Crossfade e correção de cor, quase sem degradação', {
    enabled: true,
    mixerEnabled: true,
    mixerMode: 'crossfade',
    mixerSourceB: 'none',
    mixerPosition: 0.5,
    mixerSoftness: 0.2,
    enhancerEnabled: true,
    brightness: 0.05,
    gamma: 1.05,
    whiteClip: 0.98,
    vignette: 0.1,
    crtEnabled: true,
    crtIntensity: 0.15,
    scanlines: 0.1,
    curvature: 0.05,
  }),
];

/** The look whose whole record equals the rack key by key while the rack is on, or null. */
export function activeLook(rack: AnalogRack): AnalogLook | null {
  if (!rack.enabled) return null;
  const keys = Object.keys(ANALOG_DEFAULTS) as (keyof AnalogRack)[];
  return ANALOG_PRESETS.find((l) => keys.every((k) => l.params[k] === rack[k])) ?? null;
}

/** How many of the five modules are switched on. */
export function modulesOn(rack: AnalogRack): number {
  return [rack.feedbackEnabled, rack.mixerEnabled, rack.dirtyEnabled, rack.crtEnabled, rack.enhancerEnabled].filter(
    Boolean,
  ).length;
}
