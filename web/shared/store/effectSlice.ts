// The effect on screen and the show parameters every shader layer reads, and whether an
// effect change plays the cut transition.
import { DEFAULT_PRESET } from '../../model/catalog';
import type { Layer } from '../../model/layers';
import { DEFAULT_PARAMS, type ShowParams } from '../../model/params';
import type { SetFields } from './sliceTypes';

export interface EffectState {
  preset: string;
  params: ShowParams;
  cutTransition: boolean;
}

export interface EffectActions {
  setPreset(id: string): void;
  applyPresetToBase(id: string): void;
  setParam<K extends keyof ShowParams>(key: K, value: ShowParams[K]): void;
  setParams(partial: Partial<ShowParams>): void;
  setCutTransition(b: boolean): void;
}

export function initialEffectState(): EffectState {
  return { preset: DEFAULT_PRESET, params: { ...DEFAULT_PARAMS }, cutTransition: true };
}

export function effectSlice(set: SetFields<EffectState & { layers: Layer[] }>): EffectActions {
  return {
    // the base layer shows the effect chosen
    setPreset: (id) =>
      set((s) => ({
        preset: id,
        layers: s.layers.length ? [{ ...s.layers[0], preset: id }, ...s.layers.slice(1)] : s.layers,
      })),
    applyPresetToBase: (id) => set({ preset: id }),
    setParam: (key, value) => set((s) => ({ params: { ...s.params, [key]: value } })),
    setParams: (partial) => set((s) => ({ params: { ...s.params, ...partial } })),
    setCutTransition: (b) => set({ cutTransition: b }),
  };
}
