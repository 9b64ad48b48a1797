// The layer record, its constructors and the blend modes of the compositor.
import { DEFAULT_PRESET } from './catalog';

export type LayerKind = 'shader' | 'image' | 'video' | 'camera';
export type MediaFit = 'contain' | 'cover' | 'stretch';

export interface Layer {
  id: string;
  kind: LayerKind;
  /** Effect id for shader layers; media layers carry "fractal" and ignore it. */
  preset: string;
  enabled: boolean;
  opacity: number;
  blendMode: string;
  src?: string;
  mediaName?: string;
  mediaW?: number;
  mediaH?: number;
  animated?: boolean;
  fit?: MediaFit;
  chromaEnabled?: boolean;
  chromaColor?: [number, number, number];
  chromaThreshold?: number;
  chromaSmooth?: number;
}

export const MAX_LAYERS = 4;

export interface BlendMode {
  id: string;
  name: string;
  index: number;
}

export const BLEND_MODES: readonly BlendMode[] = [
  { id: 'normal', name: 'Normal', index: 0 },
  { id: 'add', name: 'Adição', index: 1 },
  { id: 'screen', name: 'Screen', index: 2 },
  { id: 'multiply', name: 'Multiplicar', index: 3 },
  { id: 'overlay', name: 'Overlay', index: 4 },
  { id: 'difference', name: 'Diferença', index: 5 },
  { id: 'hardlight', name: 'Hard Light', index: 6 },
  { id: 'lighten', name: 'Clarear', index: 7 },
  { id: 'darken', name: 'Escurecer', index: 8 },
];

/** Shader index of a blend id; unknown ids count as "normal". */
export function blendIndex(id: string): number {
  // a plain loop: the frame loop calls this per layer and a callback would be a new closure each time
  for (let i = 0; i < BLEND_MODES.length; i++) if (BLEND_MODES[i].id === id) return BLEND_MODES[i].index;
  return 0;
}

/** Record id: creation time in ms, "-", then `n` random base-36 characters. */
export function makeRecordId(n: number): string {
  let tail = '';
  while (tail.length < n) tail += Math.random().toString(36).slice(2);
  return `${Date.now()}-${tail.slice(0, n)}`;
}

export function makeLayer(preset: string = DEFAULT_PRESET, fields: Partial<Layer> = {}): Layer {
  return { id: makeRecordId(5), kind: 'shader', preset, enabled: true, opacity: 1, blendMode: 'normal', ...fields };
}

export function makeMediaLayer(
  kind: 'image' | 'video',
  src: string,
  mediaName: string,
  mediaW: number,
  mediaH: number,
  animated = false,
): Layer {
  return {
    ...makeLayer(DEFAULT_PRESET),
    kind,
    src,
    mediaName,
    mediaW,
    mediaH,
    animated,
    fit: 'contain',
    chromaEnabled: false,
    chromaColor: [0, 1, 0],
    chromaThreshold: 0.4,
    chromaSmooth: 0.12,
  };
}

export function makeCameraLayer(): Layer {
  return {
    ...makeLayer(DEFAULT_PRESET),
    kind: 'camera',
    src: 'camera',
    mediaName: 'Câmera ao vivo',
    mediaW: 16,
    mediaH: 9,
    animated: false,
    fit: 'cover',
    chromaEnabled: false,
    chromaColor: [0, 1, 0],
    chromaThreshold: 0.4,
    chromaSmooth: 0.12,
  };
}

/** The layers that take part in a frame: the first four, enabled ones only, in order. */
export function activeLayers(layers: readonly Layer[]): Layer[] {
  return layers.slice(0, MAX_LAYERS).filter((l) => l.enabled);
}
