// The desk store: every page's working state (effect, parameters, layers, rack, audio, captions,
// live mode, interface flags) and the actions that change it. Actions replace changed lists and
// records with new objects so selections compare by identity; setters do not clamp, except
// setLiveDwellSec.
import { create } from 'zustand';
import { ANALOG_PRESETS, defaultAnalogRack, type AnalogRack } from '../visual/analogRack';
import { DEFAULT_PRESET, PRESETS } from '../visual/catalog';
import { resetEngineFeedback } from '../visual/engineHolder';
import { makeCameraLayer, makeLayer, makeMediaLayer, MAX_LAYERS, type Layer } from '../visual/layers';
import { DEFAULT_PARAMS, type ShowParams } from '../visual/params';
import { LIVE_DWELL_MAX, LIVE_DWELL_MIN } from './controlLimits';
import type { AudioLevels } from './desktop';
import { adoptStoredScenes, persistScenes, sceneSlice, type SceneSlice } from './scenes/sceneActions';
import type { Scene } from './scenes/sceneRecord';
import { readSavedShows } from './scenes/sceneStorage';

export type { Scene };
export { readSavedShows, SAVED_SHOWS_KEY } from './scenes/sceneStorage';
import { initialMidiState, midiSlice, type MidiActions, type MidiState } from './midi/slice';

export { ANALOG_PRESETS, ANALOG_DEFAULTS, type AnalogRack, type AnalogLook } from '../visual/analogRack';
export { PRESETS, MINIATURAS, type PresetEntry } from '../visual/catalog';
export { BLEND_MODES, MAX_LAYERS, makeLayer, makeCameraLayer, makeMediaLayer, type Layer } from '../visual/layers';
export { COLOR_PALETTES, DEFAULT_PARAMS, type ShowParams } from '../visual/params';
export { RENDER_RES_OPTIONS, RENDER_RES_HEIGHT } from '../visual/sizing';
export { MIDI_TARGETS, type MidiMapping } from './midi/targets';

export type Corner = [number, number];
export interface Keystone {
  tl: Corner;
  tr: Corner;
  bl: Corner;
  br: Corner;
}
export const DEFAULT_KEYSTONE: Readonly<Keystone> = Object.freeze({
  tl: [0, 0] as Corner,
  tr: [1, 0] as Corner,
  bl: [0, 1] as Corner,
  br: [1, 1] as Corner,
});

export type { AudioLevels };
export const SPECTRUM_BINS = 64;
export function silentLevels(): AudioLevels {
  return { bass: 0, mid: 0, treble: 0, volume: 0, spectrum: new Array(SPECTRUM_BINS).fill(0) };
}

export { LIVE_DWELL_MIN, LIVE_DWELL_MAX } from './controlLimits';

// Records whose contents belong to later features are kept as plain data here.
export type CaptionCue = Record<string, unknown>;
export type RecordingEntry = Record<string, unknown> & { id: string; url?: string };
export type VideoDevice = { deviceId: string; label: string };

export interface DeskState extends MidiState {
  preset: string;
  params: ShowParams;
  keystone: Keystone;
  keystoneEnabled: boolean;
  renderRes: string;
  /** The renderer lowers its drawing scale when frames run late (the output size stays the ceiling). */
  resolucaoAdaptativa: boolean;
  layers: Layer[];
  audioStarted: boolean;
  audioSource: string;
  demoActive: boolean;
  // Why the beat stands in for the chosen source (refused, missing, busy, unplugged, stopped
  // sending), or null.
  audioProblem: string | null;
  audioLevels: AudioLevels;
  sensitivity: number;
  audioInputDeviceId: string;
  audioOutputDeviceId: string;
  videoDeviceId: string;
  videoDevices: VideoDevice[];
  audioFileName: string | null;
  audioFileUrl: string | null;
  audioTime: number;
  audioDuration: number;
  audioPlaying: boolean;
  audioVolume: number;
  audioLoop: boolean;
  recording: boolean;
  recordElapsed: number;
  recordings: RecordingEntry[];
  community: unknown[];
  communityLoading: boolean;
  fullscreen: boolean;
  showControls: boolean;
  panelCollapsed: boolean;
  captionEnabled: boolean;
  captionMode: string;
  captionText: string;
  captionCues: CaptionCue[];
  captionPosition: string;
  captionSize: number;
  captionColor: string;
  savedShows: Scene[];
  cenaAtual: string | null;
  aiAnalyzing: boolean;
  aiError: string | null;
  aiResult: unknown | null;
  liveMode: boolean;
  liveDwellSec: number;
  liveStatus: unknown | null;
  transicaoCorte: boolean;
  analogRack: AnalogRack;
  scenesNotStored: boolean;
}

export interface DeskActions extends MidiActions, Omit<SceneSlice, 'scenesNotStored'> {
  setPreset(id: string): void;
  applyPresetToBase(id: string): void;
  setParam<K extends keyof ShowParams>(key: K, value: ShowParams[K]): void;
  setParams(partial: Partial<ShowParams>): void;
  setKeystone(partial: Partial<Keystone>): void;
  resetKeystone(): void;
  setKeystoneEnabled(b: boolean): void;
  setRenderRes(id: string): void;
  setResolucaoAdaptativa(b: boolean): void;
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
  setAudioStarted(b: boolean): void;
  setAudioSource(source: string): void;
  setDemoActive(b: boolean): void;
  setAudioProblem(p: string | null): void;
  setAudioLevels(levels: AudioLevels): void;
  setSensitivity(n: number): void;
  setAudioInputDeviceId(id: string): void;
  setAudioOutputDeviceId(id: string): void;
  setAudioProgress(time: number, duration: number, playing: boolean): void;
  setAudioPlaying(b: boolean): void;
  setAudioVolume(n: number): void;
  setAudioLoop(b: boolean): void;
  setAudioFile(name: string, url: string): void;
  clearAudioFile(): void;
  setVideoDeviceId(id: string): void;
  setVideoDevices(list: VideoDevice[]): void;
  setRecording(b: boolean): void;
  setRecordElapsed(ms: number): void;
  addRecording(entry: RecordingEntry): void;
  deleteRecording(id: string): void;
  setCommunity(list: unknown[]): void;
  setCommunityLoading(b: boolean): void;
  setFullscreen(b: boolean): void;
  toggleControls(): void;
  setPanelCollapsed(b: boolean): void;
  setCaptionEnabled(b: boolean): void;
  setCaptionMode(mode: string): void;
  setCaptionText(text: string): void;
  setCaptionCues(cues: CaptionCue[]): void;
  setCaptionPosition(position: string): void;
  setCaptionSize(size: number): void;
  setCaptionColor(color: string): void;
  setSavedShows(list: Scene[]): void;
  setAiAnalyzing(b: boolean): void;
  setAiError(e: string | null): void;
  setAiResult(r: unknown | null): void;
  setLiveMode(b: boolean): void;
  setLiveDwellSec(n: number): void;
  setLiveStatus(s: unknown | null): void;
  setTransicaoCorte(b: boolean): void;
  setAnalogParam<K extends keyof AnalogRack>(key: K, value: AnalogRack[K]): void;
  setAnalogParams(partial: Partial<AnalogRack>): void;
  resetAnalog(): void;
  applyAnalogPreset(id: string): void;
  resetFeedback(): void;
  toggleFeedbackFreeze(): void;
}

export type DeskStore = DeskState & DeskActions;

export function initialDeskState(): DeskState {
  return {
    preset: DEFAULT_PRESET,
    params: { ...DEFAULT_PARAMS },
    keystone: { tl: [0, 0], tr: [1, 0], bl: [0, 1], br: [1, 1] },
    keystoneEnabled: false,
    renderRes: '1080',
    resolucaoAdaptativa: true,
    layers: [makeLayer(DEFAULT_PRESET)],
    audioStarted: false,
    audioSource: 'mic',
    demoActive: false,
    audioProblem: null,
    audioLevels: silentLevels(),
    sensitivity: 1,
    audioInputDeviceId: 'default',
    audioOutputDeviceId: 'default',
    videoDeviceId: 'default',
    videoDevices: [],
    audioFileName: null,
    audioFileUrl: null,
    audioTime: 0,
    audioDuration: 0,
    audioPlaying: false,
    audioVolume: 1,
    audioLoop: false,
    ...initialMidiState(),
    recording: false,
    recordElapsed: 0,
    recordings: [],
    community: [],
    communityLoading: false,
    fullscreen: false,
    showControls: true,
    panelCollapsed: false,
    captionEnabled: false,
    captionMode: 'manual',
    captionText: '',
    captionCues: [],
    captionPosition: 'bottom',
    captionSize: 0.07,
    captionColor: '#ffffff',
    savedShows: [],
    cenaAtual: null,
    aiAnalyzing: false,
    aiError: null,
    aiResult: null,
    liveMode: false,
    liveDwellSec: 20,
    liveStatus: null,
    transicaoCorte: true,
    analogRack: defaultAnalogRack(),
    scenesNotStored: false,
  };
}

function revoke(url: string | null | undefined): void {
  if (url && url.startsWith('blob:')) {
    try {
      URL.revokeObjectURL(url);
    } catch {
      /* already released */
    }
  }
}

// The camera module registers how to stop the shared camera; removing the last camera layer calls it.
let stopCamera: (() => void) | null = null;
export function setCameraStopper(fn: (() => void) | null): void {
  stopCamera = fn;
}

export const useStore = create<DeskStore>()((set, get) => ({
  ...initialDeskState(),

  setPreset: (id) =>
    set((s) => ({
      preset: id,
      layers: s.layers.length ? [{ ...s.layers[0], preset: id }, ...s.layers.slice(1)] : s.layers,
    })),
  applyPresetToBase: (id) => set({ preset: id }),
  setParam: (key, value) => set((s) => ({ params: { ...s.params, [key]: value } })),
  setParams: (partial) => set((s) => ({ params: { ...s.params, ...partial } })),

  setKeystone: (partial) => set((s) => ({ keystone: { ...s.keystone, ...partial } })),
  resetKeystone: () => set({ keystone: { tl: [0, 0], tr: [1, 0], bl: [0, 1], br: [1, 1] } }),
  setKeystoneEnabled: (b) => set({ keystoneEnabled: b }),
  setRenderRes: (id) => set({ renderRes: id }),
  setResolucaoAdaptativa: (b) => set({ resolucaoAdaptativa: b }),

  addLayer: (preset) =>
    set((s) => {
      if (s.layers.length >= MAX_LAYERS) return s;
      const id = preset ?? PRESETS[s.layers.length % PRESETS.length].id;
      const extra = s.layers.length >= 1 ? { blendMode: 'screen', opacity: 0.8 } : {};
      return { layers: [...s.layers, makeLayer(id, extra)] };
    }),
  addMediaLayer: (kind, url, name, width, height, animated = false) =>
    set((s) => {
      if (s.layers.length >= MAX_LAYERS) return s;
      const extra = s.layers.length >= 1 ? { blendMode: 'screen', opacity: 0.8 } : {};
      return { layers: [...s.layers, { ...makeMediaLayer(kind, url, name, width, height, animated), ...extra }] };
    }),
  addCameraLayer: () =>
    set((s) => {
      if (s.layers.length >= MAX_LAYERS || s.layers.some((l) => l.kind === 'camera')) return s;
      const extra = s.layers.length >= 1 ? { blendMode: 'screen', opacity: 0.8 } : {};
      return { layers: [...s.layers, { ...makeCameraLayer(), ...extra }] };
    }),
  removeLayer: (id) => {
    const s = get();
    if (s.layers.length <= 1) return;
    const gone = s.layers.find((l) => l.id === id);
    if (!gone) return;
    const layers = s.layers.filter((l) => l.id !== id);
    set({ layers });
    if (gone.kind === 'image' || gone.kind === 'video') revoke(gone.src);
    if (gone.kind === 'camera' && !layers.some((l) => l.kind === 'camera')) stopCamera?.();
  },
  updateLayer: (id, partial) => set((s) => ({ layers: s.layers.map((l) => (l.id === id ? { ...l, ...partial } : l)) })),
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

  setAudioStarted: (b) => set({ audioStarted: b }),
  setAudioSource: (source) => set({ audioSource: source }),
  setDemoActive: (b) => set({ demoActive: b }),
  setAudioProblem: (p) => set({ audioProblem: p }),
  setAudioLevels: (levels) => set({ audioLevels: levels }),
  setSensitivity: (n) => set({ sensitivity: n }),
  setAudioInputDeviceId: (id) => set({ audioInputDeviceId: id }),
  setAudioOutputDeviceId: (id) => set({ audioOutputDeviceId: id }),
  setAudioProgress: (time, duration, playing) =>
    set({ audioTime: time, audioDuration: duration, audioPlaying: playing }),
  setAudioPlaying: (b) => set({ audioPlaying: b }),
  setAudioVolume: (n) => set({ audioVolume: n }),
  setAudioLoop: (b) => set({ audioLoop: b }),
  setAudioFile: (name, url) => {
    const previous = get().audioFileUrl;
    if (previous && previous !== url) revoke(previous);
    set({
      audioFileName: name,
      audioFileUrl: url,
      audioSource: 'file',
      audioTime: 0,
      audioDuration: 0,
      audioPlaying: false,
    });
  },
  clearAudioFile: () => {
    revoke(get().audioFileUrl);
    set({ audioFileName: null, audioFileUrl: null, audioTime: 0, audioDuration: 0, audioPlaying: false });
  },
  setVideoDeviceId: (id) => set({ videoDeviceId: id }),
  setVideoDevices: (list) => set({ videoDevices: list }),

  ...midiSlice(set, get),

  setRecording: (b) => set({ recording: b }),
  setRecordElapsed: (ms) => set({ recordElapsed: ms }),
  addRecording: (entry) => set((s) => ({ recordings: [entry, ...s.recordings] })),
  deleteRecording: (id) => {
    const entry = get().recordings.find((r) => r.id === id);
    if (!entry) return;
    revoke(entry.url);
    set((s) => ({ recordings: s.recordings.filter((r) => r.id !== id) }));
  },
  setCommunity: (list) => set({ community: list }),
  setCommunityLoading: (b) => set({ communityLoading: b }),

  setFullscreen: (b) => {
    try {
      const doc = typeof document !== 'undefined' ? document : null;
      if (doc) {
        if (b && !doc.fullscreenElement) void doc.documentElement.requestFullscreen?.()?.catch(() => {});
        else if (!b && doc.fullscreenElement) void doc.exitFullscreen?.()?.catch(() => {});
      }
    } catch {
      /* the page may refuse full screen; the flag still follows the request */
    }
    set({ fullscreen: b });
  },
  toggleControls: () => set((s) => ({ showControls: !s.showControls })),
  setPanelCollapsed: (b) => set({ panelCollapsed: b }),

  setCaptionEnabled: (b) => set({ captionEnabled: b }),
  setCaptionMode: (mode) => set({ captionMode: mode }),
  setCaptionText: (text) => set({ captionText: text }),
  setCaptionCues: (cues) => set({ captionCues: cues }),
  setCaptionPosition: (position) => set({ captionPosition: position }),
  setCaptionSize: (size) => set({ captionSize: size }),
  setCaptionColor: (color) => set({ captionColor: color }),

  setSavedShows: (list) => set({ savedShows: list }),
  ...sceneSlice<DeskStore>(set, get),
  setAiAnalyzing: (b) => set({ aiAnalyzing: b }),
  setAiError: (e) => set({ aiError: e }),
  setAiResult: (r) => set({ aiResult: r }),

  setLiveMode: (b) => set({ liveMode: b, liveStatus: null }),
  setLiveDwellSec: (n) => set({ liveDwellSec: Math.min(LIVE_DWELL_MAX, Math.max(LIVE_DWELL_MIN, n)) }),
  setLiveStatus: (status) => set({ liveStatus: status }),
  setTransicaoCorte: (b) => set({ transicaoCorte: b }),

  setAnalogParam: (key, value) => set((s) => ({ analogRack: { ...s.analogRack, [key]: value } })),
  setAnalogParams: (partial) => set((s) => ({ analogRack: { ...s.analogRack, ...partial } })),
  resetAnalog: () => set({ analogRack: defaultAnalogRack() }),
  applyAnalogPreset: (id) => {
    const look = ANALOG_PRESETS.find((l) => l.id === id);
    if (look) set({ analogRack: { ...look.params } });
  },
  resetFeedback: () => resetEngineFeedback(),
  toggleFeedbackFreeze: () =>
    set((s) => ({ analogRack: { ...s.analogRack, feedbackFreeze: !s.analogRack.feedbackFreeze } })),
}));

/** Start-up loader, called once by the desk and the projection page: the stored scenes that are still scenes. */
export function loadSavedShows(): void {
  const list = readSavedShows();
  if (list.length > 0) adoptStoredScenes(useStore, list);
}

persistScenes(useStore);

declare global {
  var __prismotron: typeof useStore | undefined;
}
globalThis.__prismotron = useStore;
