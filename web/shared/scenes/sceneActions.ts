// The scene actions of the desk store: save, update, delete, load and import, and the flag
// that tells the operator when the list could not be written to storage.
import { ANALOG_DEFAULTS } from '../../model/analogRack';
import { isPresetId } from '../../model/catalog';
import { MAX_LAYERS, type Layer } from '../../model/layers';
import { DEFAULT_PARAMS, type ShowParams } from '../../model/params';
import {
  MAX_SCENES,
  newSceneId,
  normaliseScenes,
  sceneCandidates,
  sceneName,
  type Scene,
  type SceneCaption,
} from './sceneRecord';
import { writeSavedShows } from './sceneStorage';

export interface SceneSlice {
  /** True after the last write of the scene list failed: the list lives only until the desk closes. */
  scenesNotStored: boolean;
  saveShow(name: string): void;
  updateShow(id: string): void;
  deleteShow(id: string): void;
  loadShow(id: string): void;
  /** Returns how many scenes were imported; 0 changes nothing. */
  importShows(data: unknown): number;
}

// What the slice reads and writes of the desk store (kept structural to avoid a module cycle).
interface DeskView {
  preset: string;
  params: ShowParams;
  keystone: Scene['keystone'];
  layers: Layer[];
  analogRack: Scene['analogRack'];
  captionEnabled: boolean;
  captionMode: string;
  captionText: string;
  captionCues: Record<string, unknown>[];
  captionPosition: string;
  captionSize: number;
  captionColor: string;
  savedShows: Scene[];
  currentScene: string | null;
  scenesNotStored: boolean;
  isCameraLive(): boolean;
}

type Set<S> = (partial: Partial<S>) => void;

function snapshot(s: DeskView): Pick<Scene, 'preset' | 'params' | 'keystone' | 'layers' | 'caption' | 'analogRack'> {
  const caption: SceneCaption = {
    enabled: s.captionEnabled,
    mode: s.captionMode,
    text: s.captionText,
    cues: s.captionCues.map((c) => ({ ...c })),
    position: s.captionPosition,
    size: s.captionSize,
    color: s.captionColor,
  };
  return {
    preset: s.preset,
    params: { ...s.params },
    keystone: { tl: [...s.keystone.tl], tr: [...s.keystone.tr], bl: [...s.keystone.bl], br: [...s.keystone.br] },
    layers: s.layers.map((l) => ({ ...l })),
    caption,
    analogRack: { ...s.analogRack },
  };
}

/**
 * Writes the scene list after every change of it. A refused write (storage full or
 * unavailable) keeps the list in memory and raises `scenesNotStored`, so the desk can say
 * that the scenes will not outlive it; the next write that succeeds lowers it.
 */
let adopted: Scene[] | null = null;

/** Puts the scenes read at start-up into the store without writing them back. */
export function adoptStoredScenes<S extends DeskView>(
  store: { setState(partial: Partial<S>): void },
  list: Scene[],
): void {
  adopted = list;
  store.setState({ savedShows: list } as Partial<S>);
}

export function persistScenes<S extends DeskView>(store: {
  subscribe(fn: (state: S, prev: S) => void): unknown;
  setState(partial: Partial<S>): void;
}): void {
  store.subscribe((state, prev) => {
    // The list just read back is not written over the stored text: what this version of the
    // desk does not read stays stored until the operator changes the list.
    if (state.savedShows === prev.savedShows || state.savedShows === adopted) return;
    const stored = writeSavedShows(state.savedShows);
    if (stored === state.scenesNotStored) store.setState({ scenesNotStored: !stored } as Partial<S>);
  });
}

export function sceneSlice<S extends DeskView>(set: Set<S>, get: () => S): SceneSlice {
  // The store writes the list to storage after every change of it (persistScenes below).
  const commit = (savedShows: Scene[], extra: Partial<DeskView> = {}) => set({ savedShows, ...extra } as Partial<S>);

  return {
    scenesNotStored: false,

    saveShow: (name) => {
      const s = get();
      const scene: Scene = {
        ...snapshot(s),
        id: newSceneId(),
        name: sceneName(name) || `Cena ${s.savedShows.length + 1}`,
        createdAt: Date.now(),
      };
      commit([scene, ...s.savedShows].slice(0, MAX_SCENES), { currentScene: scene.id });
    },

    updateShow: (id) => {
      const s = get();
      const index = s.savedShows.findIndex((c) => c.id === id);
      if (index < 0) return;
      const old = s.savedShows[index];
      const list = s.savedShows.slice();
      list[index] = { ...snapshot(s), id: old.id, name: old.name, createdAt: old.createdAt };
      commit(list, { currentScene: id });
    },

    deleteShow: (id) => {
      const s = get();
      if (!s.savedShows.some((c) => c.id === id)) return;
      commit(
        s.savedShows.filter((c) => c.id !== id),
        s.currentScene === id ? { currentScene: null } : {},
      );
    },

    loadShow: (id) => {
      const s = get();
      const scene = s.savedShows.find((c) => c.id === id);
      if (!scene) return;
      const heldBlobs = new Set(s.layers.filter((l) => l.src?.startsWith('blob:')).map((l) => l.src));
      const playable = (Array.isArray(scene.layers) ? scene.layers : []).filter((l) => {
        if (typeof l !== 'object' || l === null || typeof l.id !== 'string') return false;
        if (l.kind === 'shader') return isPresetId(l.preset);
        // camera layers come back only while a camera stream runs
        if (l.kind === 'camera') return s.isCameraLive();
        if (l.kind === 'image' || l.kind === 'video') return typeof l.src === 'string' && heldBlobs.has(l.src);
        return false;
      });
      const layers = playable.length > 0 ? playable.slice(0, MAX_LAYERS).map((l) => ({ ...l })) : s.layers;
      const next: Partial<DeskView> = {
        params: { ...DEFAULT_PARAMS, ...scene.params },
        analogRack: { ...ANALOG_DEFAULTS, ...(scene.analogRack ?? {}) },
        layers,
        preset: layers[0]?.kind === 'shader' ? layers[0].preset : s.preset,
        currentScene: scene.id,
      };
      const c = scene.caption;
      if (c) {
        Object.assign(next, {
          captionEnabled: c.enabled,
          captionMode: c.mode,
          captionText: c.text,
          captionCues: c.cues.map((cue) => ({ ...cue })),
          captionPosition: c.position,
          captionSize: c.size,
          captionColor: c.color,
        });
      }
      set(next as Partial<S>);
    },

    importShows: (data) => {
      const imported = normaliseScenes(sceneCandidates(data), { stored: false, now: Date.now() });
      if (imported.length === 0) return 0;
      const ids = new Set(imported.map((c) => c.id));
      commit([...imported, ...get().savedShows.filter((c) => !ids.has(c.id))].slice(0, MAX_SCENES));
      return imported.length;
    },
  };
}
