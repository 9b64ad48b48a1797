// How the picture leaves the page: its keystone corners, the output resolution, and whether
// the renderer may draw smaller when frames run late.
import { fullFrameCorners, type KeystoneCorners } from '../../model/keystone';
import type { SetFields } from './sliceTypes';

export interface OutputState {
  keystone: KeystoneCorners;
  keystoneEnabled: boolean;
  renderRes: string;
  /** The renderer lowers its drawing scale when frames run late (the output size stays the ceiling). */
  adaptiveResolution: boolean;
}

export interface OutputActions {
  setKeystone(partial: Partial<KeystoneCorners>): void;
  resetKeystone(): void;
  setKeystoneEnabled(b: boolean): void;
  setRenderRes(id: string): void;
  setAdaptiveResolution(b: boolean): void;
}

export function initialOutputState(): OutputState {
  return { keystone: fullFrameCorners(), keystoneEnabled: false, renderRes: '1080', adaptiveResolution: true };
}

export function outputSlice(set: SetFields<OutputState>): OutputActions {
  return {
    setKeystone: (partial) => set((s) => ({ keystone: { ...s.keystone, ...partial } })),
    resetKeystone: () => set({ keystone: fullFrameCorners() }),
    setKeystoneEnabled: (b) => set({ keystoneEnabled: b }),
    setRenderRes: (id) => set({ renderRes: id }),
    setAdaptiveResolution: (b) => set({ adaptiveResolution: b }),
  };
}
