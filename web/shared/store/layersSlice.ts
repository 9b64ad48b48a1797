// The layer stack: up to four layers drawn bottom to top. Removing a media layer gives its blob
// URL back; removing the last camera layer stops the camera stream.
import { DEFAULT_PRESET, PRESETS } from '../../model/catalog';
import { makeCameraLayer, makeLayer, makeMediaLayer, MAX_LAYERS, type Layer } from '../../model/layers';
import { revokeBlobUrl } from './blobUrls';
import type { DevicePorts } from './devicePorts';
import type { GetFields, SetFields } from './sliceTypes';

export interface LayersState {
  layers: Layer[];
}

export interface LayersActions {
  addLayer(preset?: string): void;
  addMediaLayer(
    kind: 'image' | 'video',
    url: string,
    name: string,
    width: number,
    height: number,
    animated?: boolean,
  ): void;
  addCameraLayer(): void;
  removeLayer(id: string): void;
  updateLayer(id: string, partial: Partial<Layer>): void;
  setLayers(layers: Layer[]): void;
  reorderLayers(movedId: string, targetId: string): void;
}

export function initialLayersState(): LayersState {
  return { layers: [makeLayer(DEFAULT_PRESET)] };
}

// A layer added over others blends in instead of covering them.
const overOthers = (s: LayersState) => (s.layers.length >= 1 ? { blendMode: 'screen', opacity: 0.8 } : {});

export function layersSlice(
  set: SetFields<LayersState>,
  get: GetFields<LayersState & Pick<DevicePorts, 'releaseCamera'>>,
): LayersActions {
  return {
    addLayer: (preset) =>
      set((s) => {
        if (s.layers.length >= MAX_LAYERS) return s;
        const id = preset ?? PRESETS[s.layers.length % PRESETS.length].id;
        return { layers: [...s.layers, makeLayer(id, overOthers(s))] };
      }),
    addMediaLayer: (kind, url, name, width, height, animated = false) =>
      set((s) => {
        if (s.layers.length >= MAX_LAYERS) return s;
        return {
          layers: [...s.layers, { ...makeMediaLayer(kind, url, name, width, height, animated), ...overOthers(s) }],
        };
      }),
    addCameraLayer: () =>
      set((s) => {
        if (s.layers.length >= MAX_LAYERS || s.layers.some((l) => l.kind === 'camera')) return s;
        return { layers: [...s.layers, { ...makeCameraLayer(), ...overOthers(s) }] };
      }),
    removeLayer: (id) => {
      const s = get();
      if (s.layers.length <= 1) return;
      const gone = s.layers.find((l) => l.id === id);
      if (!gone) return;
      const layers = s.layers.filter((l) => l.id !== id);
      set({ layers });
      if (gone.kind === 'image' || gone.kind === 'video') revokeBlobUrl(gone.src);
      if (gone.kind === 'camera' && !layers.some((l) => l.kind === 'camera')) get().releaseCamera();
    },
    updateLayer: (id, partial) =>
      set((s) => ({ layers: s.layers.map((l) => (l.id === id ? { ...l, ...partial } : l)) })),
    setLayers: (layers) => set({ layers }),
    reorderLayers: (movedId, targetId) =>
      set((s) => {
        const from = s.layers.findIndex((l) => l.id === movedId);
        const to = s.layers.findIndex((l) => l.id === targetId);
        if (from < 1 || to < 1 || from === to) return s;
        const layers = s.layers.slice();
        const [moved] = layers.splice(from, 1);
        layers.splice(to, 0, moved);
        return { layers };
      }),
  };
}
