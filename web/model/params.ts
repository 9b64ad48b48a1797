// The show parameters that drive every effect layer, and the eleven colour modes.

export interface ShowParams {
  intensity: number;
  speed: number;
  hue: number;
  reactivity: number;
  colorMode: string;
  blend: number;
  zoom: number;
  warp: number;
  kaleido: number;
  complexity: number;
  saturation: number;
  contrast: number;
  exposure: number;
}

export type NumericParamKey = Exclude<keyof ShowParams, 'colorMode'>;

export const DEFAULT_PARAMS: Readonly<ShowParams> = Object.freeze({
  intensity: 0.7,
  speed: 1,
  hue: 0.5,
  reactivity: 0.7,
  colorMode: 'psychedelic',
  blend: 0.3,
  zoom: 1,
  warp: 0.3,
  kaleido: 0,
  complexity: 0.5,
  saturation: 1,
  contrast: 1,
  exposure: 1,
});

export interface ParamRange {
  min: number;
  max: number;
  step: number;
  label: string;
}

/** Desk slider ranges (also used by MIDI); the store itself never clamps. */
export const PARAM_RANGES: Readonly<Record<NumericParamKey, ParamRange>> = {
  intensity: { min: 0, max: 1, step: 0.01, label: 'Intensidade' },
  speed: { min: 0, max: 2, step: 0.01, label: 'Velocidade' },
  hue: { min: 0, max: 1, step: 0.01, label: 'Matiz base' },
  reactivity: { min: 0, max: 1, step: 0.01, label: 'Reatividade ao som' },
  blend: { min: 0, max: 1, step: 0.01, label: 'Mistura (blend)' },
  zoom: { min: 0.5, max: 3, step: 0.01, label: 'Zoom' },
  warp: { min: 0, max: 1, step: 0.01, label: 'Distorção' },
  kaleido: { min: 0, max: 32, step: 1, label: 'Simetria' },
  complexity: { min: 0, max: 1, step: 0.01, label: 'Complexidade' },
  saturation: { min: 0, max: 2, step: 0.01, label: 'Saturação' },
  contrast: { min: 0, max: 2, step: 0.01, label: 'Contraste' },
  exposure: { min: 0.25, max: 4, step: 0.01, label: 'Brilho' },
};

export interface ColorPalette {
  id: string;
  index: number;
  name: string;
  swatch: string;
}

export const COLOR_PALETTES: readonly ColorPalette[] = [
  { id: 'rainbow', index: 0, name: 'Arco-íris', swatch: 'linear-gradient(90deg,#f00,#ff0,#0f0,#0ff,#00f,#f0f)' },
  { id: 'fire', index: 1, name: 'Fogo', swatch: 'linear-gradient(90deg,#000,#7a0000,#ff4500,#ffd700,#fff)' },
  { id: 'ocean', index: 2, name: 'Oceano', swatch: 'linear-gradient(90deg,#001a33,#0066cc,#00ccff,#aef6ff,#fff)' },
  {
    id: 'psychedelic',
    index: 3,
    name: 'Psicodélico',
    swatch: 'linear-gradient(90deg,#ff00aa,#aa00ff,#00aaff,#00ffaa,#ffaa00)',
  },
  { id: 'mono', index: 4, name: 'Monocromático', swatch: 'linear-gradient(90deg,#000,#444,#888,#ccc,#fff)' },
  {
    id: 'vaporwave',
    index: 5,
    name: 'Vaporwave',
    swatch: 'linear-gradient(90deg,#0c0026,#9900cc,#ff00d9,#00e6ff,#fff)',
  },
  {
    id: 'cyberpunk',
    index: 6,
    name: 'Cyberpunk',
    swatch: 'linear-gradient(90deg,#ff00e6,#cc00ff,#0080ff,#00ffd1,#e6008c)',
  },
  {
    id: 'infrared',
    index: 7,
    name: 'Térmico IR',
    swatch: 'linear-gradient(90deg,#1a004d,#4d00b3,#e6004d,#ffbf00,#fff)',
  },
  { id: 'toxic', index: 8, name: 'Tóxico', swatch: 'linear-gradient(90deg,#000d00,#004d0d,#66e600,#e6ff33,#fff)' },
  {
    id: 'sunset',
    index: 9,
    name: 'Pôr do Sol',
    swatch: 'linear-gradient(90deg,#1a0033,#cc1a4d,#ff661a,#ffcc4d,#fff2e0)',
  },
  { id: 'ice', index: 10, name: 'Gelo', swatch: 'linear-gradient(90deg,#001426,#1a59e6,#80ccff,#d9f2ff,#fff)' },
];

/** Index of a colour mode id for the `uColorMode` uniform; unknown ids fall back to 0. */
export function colorModeIndex(id: string): number {
  // a plain loop: called every frame, where a callback would be a new closure each time
  for (let i = 0; i < COLOR_PALETTES.length; i++) if (COLOR_PALETTES[i].id === id) return COLOR_PALETTES[i].index;
  return 0;
}

// Value formats of the desk sliders and group summaries.
const two = (v: number) => v.toFixed(2);
export const fmtDegrees = (hue: number) => `${Math.round(360 * hue)}°`;
export const fmtPercent = (v: number) => `${Math.round(100 * v)}%`;
export const fmtKaleido = (k: number) => (k < 2 ? 'off' : `${Math.round(k)} lados`);

export function summaryForma(p: ShowParams): string {
  return `zoom ${two(p.zoom)}× · ${p.kaleido < 2 ? 'sem simetria' : `${Math.round(p.kaleido)} lados`}`;
}
export function summaryCor(p: ShowParams): string {
  return `matiz ${Math.round(360 * p.hue)}° · sat ${Math.round(100 * p.saturation)}%`;
}
export function summaryMovimento(p: ShowParams): string {
  return `${Math.round(100 * p.intensity)}% · ${two(p.speed)}×`;
}
