// The desk store: every page's working state and the actions that change it, one slice per
// concern in this folder (effect, output, layers, audio, camera, recording, community,
// interface, captions, live mode, rack), with MIDI and scenes in their own folders. Actions
// replace changed lists and records with new objects so selections compare by identity;
// setters do not clamp, except setLiveDwellSec.
import { create } from 'zustand';
import { fullFrameCorners, type KeystoneCorners } from '../../model/keystone';
import type { MidiActions, MidiState } from '../midi/slice';
import { initialMidiState, midiSlice } from '../midi/slice';
import { adoptStoredScenes, persistScenes, sceneSlice, type SceneSlice } from '../scenes/sceneActions';
import type { Scene } from '../scenes/sceneRecord';
import { readSavedShows } from '../scenes/sceneStorage';
import { audioSlice, initialAudioState, type AudioActions, type AudioState } from './audioSlice';
import { cameraSlice, initialCameraState, type CameraActions, type CameraState } from './cameraSlice';
import { captionSlice, initialCaptionState, type CaptionActions, type CaptionState } from './captionSlice';
import { communitySlice, initialCommunityState, type CommunityActions, type CommunityState } from './communitySlice';
import { IDLE_DEVICE_PORTS, type DevicePorts } from './devicePorts';
import { effectSlice, initialEffectState, type EffectActions, type EffectState } from './effectSlice';
import { initialInterfaceState, interfaceSlice, type InterfaceActions, type InterfaceState } from './interfaceSlice';
import { initialLayersState, layersSlice, type LayersActions, type LayersState } from './layersSlice';
import { initialLiveState, liveSlice, type LiveActions, type LiveState } from './liveSlice';
import { initialOutputState, outputSlice, type OutputActions, type OutputState } from './outputSlice';
import { initialRackState, rackSlice, type RackActions, type RackState } from './rackSlice';
import { initialRecordingState, recordingSlice, type RecordingActions, type RecordingState } from './recordingSlice';

export type { Scene };
export { readSavedShows, SAVED_SHOWS_KEY } from '../scenes/sceneStorage';
export { ANALOG_PRESETS, ANALOG_DEFAULTS, type AnalogRack, type AnalogLook } from '../../model/analogRack';
export { PRESETS, MINIATURAS, type PresetEntry } from '../../model/catalog';
export { BLEND_MODES, MAX_LAYERS, makeLayer, makeCameraLayer, makeMediaLayer, type Layer } from '../../model/layers';
export { COLOR_PALETTES, DEFAULT_PARAMS, type ShowParams } from '../../model/params';
export { RENDER_RES_OPTIONS, RENDER_RES_HEIGHT } from '../../model/sizing';
export { MIDI_TARGETS, type MidiMapping } from '../midi/targets';
export type { Corner } from '../../model/keystone';
export { SPECTRUM_BINS, silentLevels, type AudioLevels } from './audioSlice';
export type { VideoDevice } from './cameraSlice';
export type { CaptionCue } from './captionSlice';
export { IDLE_DEVICE_PORTS, type DevicePorts } from './devicePorts';
export { LIVE_DWELL_MAX, LIVE_DWELL_MIN } from './liveSlice';
export type { RecordingEntry } from './recordingSlice';
export type Keystone = KeystoneCorners;
export const DEFAULT_KEYSTONE: Readonly<Keystone> = Object.freeze(fullFrameCorners());

interface SceneListState {
  savedShows: Scene[];
  currentScene: string | null;
  scenesNotStored: boolean;
}

export interface DeskState
  extends
    EffectState,
    OutputState,
    LayersState,
    AudioState,
    CameraState,
    MidiState,
    RecordingState,
    CommunityState,
    InterfaceState,
    CaptionState,
    SceneListState,
    LiveState,
    RackState {}

export interface DeskActions
  extends
    EffectActions,
    OutputActions,
    LayersActions,
    AudioActions,
    CameraActions,
    MidiActions,
    RecordingActions,
    CommunityActions,
    InterfaceActions,
    CaptionActions,
    LiveActions,
    RackActions,
    Omit<SceneSlice, 'scenesNotStored'> {
  setSavedShows(list: Scene[]): void;
}

export type DeskStore = DeskState & DeskActions & DevicePorts;

export function initialDeskState(): DeskState {
  return {
    ...initialEffectState(),
    ...initialOutputState(),
    ...initialLayersState(),
    ...initialAudioState(),
    ...initialCameraState(),
    ...initialMidiState(),
    ...initialRecordingState(),
    ...initialCommunityState(),
    ...initialInterfaceState(),
    ...initialCaptionState(),
    savedShows: [],
    currentScene: null,
    scenesNotStored: false,
    ...initialLiveState(),
    ...initialRackState(),
  };
}

export const useStore = create<DeskStore>()((set, get) => ({
  ...initialDeskState(),
  ...IDLE_DEVICE_PORTS,
  ...effectSlice(set),
  ...outputSlice(set),
  ...layersSlice(set, get),
  ...audioSlice(set, get),
  ...cameraSlice(set),
  ...midiSlice(set, get),
  ...recordingSlice(set, get),
  ...communitySlice(set),
  ...interfaceSlice(set),
  ...captionSlice(set),
  setSavedShows: (list) => set({ savedShows: list }),
  ...sceneSlice<DeskStore>(set, get),
  ...liveSlice(set),
  ...rackSlice(set),
}));

/** Start-up loader, called once by the desk and the projection page: the stored scenes that are still scenes. */
export function loadSavedShows(): void {
  const list = readSavedShows();
  if (list.length > 0) adoptStoredScenes(useStore, list);
}

// The scene list is written to storage after every change of it, on every page with the store.
persistScenes(useStore);

// Tests and the operator's console reach the store of the page they are on through this.
declare global {
  var __prismotron: typeof useStore | undefined;
}
globalThis.__prismotron = useStore;
