// The scene record: what a scene keeps of the desk, and the one normaliser every scene from
// outside the running page goes through (an imported file, or the list read back from storage).
// The normaliser builds fresh objects from checked fields only, so nothing of a hostile entry
// (deep nesting, wrong types, markup, huge texts) reaches the store.
import { ANALOG_DEFAULTS, type AnalogRack } from '../../model/analogRack';
import { isPresetId } from '../../model/catalog';
import { BLEND_MODES, makeLayer, makeRecordId, MAX_LAYERS, type Layer } from '../../model/layers';
import { fullFrameCorners } from '../../model/keystone';
import { COLOR_PALETTES, DEFAULT_PARAMS, type ShowParams } from '../../model/params';

export const MAX_SCENES = 50;
export const MAX_SCENE_NAME = 60;
export const MAX_SCENE_ID = 64;

export type Corner = [number, number];
export interface SceneKeystone {
  tl: Corner;
  tr: Corner;
  bl: Corner;
  br: Corner;
}

export interface SceneCaption {
  enabled: boolean;
  mode: string;
  text: string;
  cues: Record<string, unknown>[];
  position: string;
  size: number;
  color: string;
}

export interface Scene {
  preset: string;
  params: ShowParams;
  keystone: SceneKeystone;
  layers: Layer[];
  caption?: SceneCaption;
  analogRack: AnalogRack;
  id: string;
  name: string;
  createdAt: number;
}

export const defaultKeystone = (): SceneKeystone => fullFrameCorners();

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const isText = (v: unknown): v is string => typeof v === 'string';
const isFiniteNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const BLEND_IDS = new Set(BLEND_MODES.map((b) => b.id));
const COLOR_MODES = new Set(COLOR_PALETTES.map((c) => c.id));

export const newSceneId = () => makeRecordId(6);

/** A name for the list: trimmed and cut to the limit. */
export const sceneName = (name: string) => name.trim().slice(0, MAX_SCENE_NAME);

function params(raw: unknown): ShowParams {
  const out: ShowParams = { ...DEFAULT_PARAMS };
  if (!isObject(raw)) return out;
  for (const key of Object.keys(DEFAULT_PARAMS) as (keyof ShowParams)[]) {
    const v = raw[key];
    if (key === 'colorMode') {
      if (isText(v) && COLOR_MODES.has(v)) out.colorMode = v;
    } else if (isFiniteNumber(v)) {
      out[key] = v;
    }
  }
  return out;
}

function rack(raw: unknown): AnalogRack {
  const out = { ...ANALOG_DEFAULTS } as Record<string, unknown>;
  if (!isObject(raw)) return out as AnalogRack;
  for (const [key, fallback] of Object.entries(ANALOG_DEFAULTS)) {
    const v = raw[key];
    if (typeof v !== typeof fallback) continue;
    if (typeof v === 'number' && !Number.isFinite(v)) continue;
    out[key] = v;
  }
  return out as AnalogRack;
}

function corner(raw: unknown, fallback: Corner): Corner {
  return Array.isArray(raw) && raw.length === 2 && isFiniteNumber(raw[0]) && isFiniteNumber(raw[1])
    ? [raw[0], raw[1]]
    : fallback;
}

function keystone(raw: unknown): SceneKeystone {
  const d = defaultKeystone();
  if (!isObject(raw)) return d;
  return { tl: corner(raw.tl, d.tl), tr: corner(raw.tr, d.tr), bl: corner(raw.bl, d.bl), br: corner(raw.br, d.br) };
}

function caption(raw: unknown): SceneCaption | undefined {
  if (!isObject(raw)) return undefined;
  const { enabled, mode, text, cues, position, size, color } = raw;
  if (
    typeof enabled !== 'boolean' ||
    !isText(mode) ||
    !isText(text) ||
    !isText(position) ||
    !isFiniteNumber(size) ||
    !isText(color)
  )
    return undefined;
  // Cue records are plain data of the captions feature; only flat values are copied.
  const flat = (cue: Record<string, unknown>) =>
    Object.fromEntries(
      Object.entries(cue).filter(
        ([, v]) => ['string', 'number', 'boolean'].includes(typeof v) && (typeof v !== 'number' || Number.isFinite(v)),
      ),
    );
  const list = Array.isArray(cues) ? cues.filter(isObject).map(flat) : [];
  return { enabled, mode, text, cues: list, position, size, color };
}

/** A shader layer rebuilt from a checked entry; null when the entry cannot play. */
export function shaderLayer(raw: unknown): Layer | null {
  if (!isObject(raw) || raw.kind !== 'shader' || !isPresetId(raw.preset)) return null;
  const layer = makeLayer(raw.preset);
  if (isText(raw.id) && raw.id) layer.id = raw.id.slice(0, MAX_SCENE_ID);
  layer.enabled = raw.enabled !== false;
  layer.opacity = isFiniteNumber(raw.opacity) ? Math.min(1, Math.max(0, raw.opacity)) : 1;
  layer.blendMode = isText(raw.blendMode) && BLEND_IDS.has(raw.blendMode) ? raw.blendMode : 'normal';
  return layer;
}

/** A media or camera layer kept in stored scenes: its flat fields only. */
function otherLayer(raw: unknown): Layer | null {
  if (!isObject(raw) || !['image', 'video', 'camera'].includes(raw.kind as string) || !isText(raw.id) || !raw.id)
    return null;
  const copy = Object.fromEntries(
    Object.entries(raw).filter(([, v]) => ['string', 'number', 'boolean'].includes(typeof v)),
  );
  if (Array.isArray(raw.chromaColor) && raw.chromaColor.length === 3 && raw.chromaColor.every(isFiniteNumber))
    copy.chromaColor = [...raw.chromaColor];
  return { ...makeLayer(), ...copy, id: raw.id.slice(0, MAX_SCENE_ID) } as Layer;
}

/** Gives every layer after the first with a taken id a new one, so updates and removals hit one layer. */
export function uniqueLayerIds(layers: Layer[]): Layer[] {
  const seen = new Set<string>();
  return layers.map((l) => {
    let id = l.id;
    while (seen.has(id)) id = makeRecordId(5);
    seen.add(id);
    return id === l.id ? l : { ...l, id };
  });
}

export interface NormaliseOptions {
  /** Stored scenes keep their keystone and their media and camera layers; imported files do not. */
  stored: boolean;
  now: number;
}

/** One candidate turned into a scene, or null when it is not one. */
export function normaliseScene(raw: unknown, { stored, now }: NormaliseOptions): Scene | null {
  if (!isObject(raw) || !isText(raw.name) || !isPresetId(raw.preset)) return null;
  const preset = raw.preset;
  const layers: Layer[] = [];
  if (Array.isArray(raw.layers)) {
    for (const entry of raw.layers) {
      if (layers.length >= MAX_LAYERS) break;
      const layer = shaderLayer(entry) ?? (stored ? otherLayer(entry) : null);
      if (layer) layers.push(layer);
    }
  }
  if (layers.length === 0) layers.push(makeLayer(preset));
  const scene: Scene = {
    preset,
    params: params(raw.params),
    keystone: stored ? keystone(raw.keystone) : defaultKeystone(),
    layers: uniqueLayerIds(layers),
    analogRack: rack(raw.analogRack),
    id: isText(raw.id) && raw.id ? raw.id.slice(0, MAX_SCENE_ID) : newSceneId(),
    name: sceneName(raw.name) || 'Cena importada',
    createdAt: isFiniteNumber(raw.createdAt) ? raw.createdAt : now,
  };
  const cap = caption(raw.caption);
  // Key order as written by a save, so a file exported twice reads the same.
  return cap
    ? {
        preset: scene.preset,
        params: scene.params,
        keystone: scene.keystone,
        layers: scene.layers,
        caption: cap,
        analogRack: scene.analogRack,
        id: scene.id,
        name: scene.name,
        createdAt: scene.createdAt,
      }
    : scene;
}

/** The candidates of a parsed file: the data itself when a list, else its `cenas` when a list. */
export function sceneCandidates(data: unknown): unknown[] {
  if (Array.isArray(data)) return data;
  if (isObject(data) && Array.isArray(data.cenas)) return data.cenas;
  return [];
}

/**
 * Scenes of a list read from outside: at most 50 examined, the bad ones dropped, and a repeated
 * scene id replaced by a new one (two scenes under one id would be loaded and deleted together).
 */
export function normaliseScenes(list: unknown[], options: NormaliseOptions): Scene[] {
  const out: Scene[] = [];
  const ids = new Set<string>();
  for (const raw of list.slice(0, MAX_SCENES)) {
    const scene = normaliseScene(raw, options);
    if (!scene) continue;
    while (ids.has(scene.id)) scene.id = newSceneId();
    ids.add(scene.id);
    out.push(scene);
  }
  return out;
}
