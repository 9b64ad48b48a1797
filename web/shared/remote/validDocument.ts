// The remote state document as the pages accept it. Anyone holding the stage's key can write
// any member with any value, so every document the desk, the projection window or a phone
// receives goes through here first: the result holds only the members the system knows, each
// checked against the same tables the desk's own controls are built from (effect ids, slider
// ranges, menus, the layer limit), numbers held inside their control's range, lists and texts
// bounded. A member that fails is left out, so the page keeps its previous good value.
import { LIVE_DWELL_MAX, LIVE_DWELL_MIN, AUDIO_SOURCES, SENSITIVITY_MAX, SENSITIVITY_MIN } from '../controlLimits';
import {
  ANALOG_DEFAULTS,
  ANALOG_PRESETS,
  CRT_COLOR_MODES,
  MIXER_MODES,
  MIXER_SOURCES_B,
  RACK_RANGES,
  type RackNumberKey,
} from '../../visual/analogRack';
import { CAPTION_POSITIONS, CAPTION_SIZE } from '../../visual/captionText';
import { PRESETS } from '../../visual/catalog';
import { CORNER_NAMES } from '../../visual/keystone';
import { BLEND_MODES, MAX_LAYERS, type LayerKind } from '../../visual/layers';
import { COLOR_PALETTES, PARAM_RANGES, type NumericParamKey } from '../../visual/params';
import { RENDER_RES_IDS } from '../../visual/sizing';
import { MAX_SCENE_ID, MAX_SCENE_NAME, MAX_SCENES } from '../scenes/sceneRecord';
import type { Doc } from './json';
import { bool, either, list, map, number, oneOf, orNull, record, text, type Rule, type Shape } from './rules';

// Bounds for what no control limits: ids and names made elsewhere (devices, applications,
// media files), lists the desk fills from the system.
const MAX_ID = 256;
const MAX_NAME = 512;
const MAX_DEVICES = 32;
const MAX_APPS = 128;
const MAX_ERROR = 1000;
const MAX_CAPTION = 4000;
const MAX_COLOR = 32;
const MAX_COMMAND_VALUE = 256;
// Camera signalling: run and receiver ids, offers and answers with their candidates, and a few
// receivers (the desk and the projection window, one more of each while a page reloads).
const MAX_SIGNAL_ID = 64;
const MAX_SDP = 64 * 1024;
const MAX_RECEIVERS = 8;
// Seconds of a track, and the store's own counters.
const MAX_SECONDS = 1e7;
const MAX_COUNTER = Number.MAX_SAFE_INTEGER;

const EFFECT_IDS = PRESETS.map((p) => p.id);
const LAYER_KINDS: readonly LayerKind[] = ['shader', 'image', 'video', 'camera'];

const paramsShape: Record<string, Rule> = { colorMode: oneOf(COLOR_PALETTES.map((c) => c.id)) };
for (const k of Object.keys(PARAM_RANGES) as NumericParamKey[]) {
  const r = PARAM_RANGES[k];
  // not rounded where the slider steps by 1: MIDI sets `kaleido` between the steps
  paramsShape[k] = number(r.min, r.max);
}

const rackShape: Record<string, Rule> = {};
for (const k of Object.keys(ANALOG_DEFAULTS) as (keyof typeof ANALOG_DEFAULTS)[]) {
  const d = ANALOG_DEFAULTS[k];
  if (typeof d === 'boolean') rackShape[k] = bool;
  else if (typeof d === 'number') {
    const r = RACK_RANGES[k as RackNumberKey];
    rackShape[k] = number(r.min, r.max, r.integer);
  }
}
rackShape.mixerMode = oneOf(MIXER_MODES.map(([id]) => id));
rackShape.mixerSourceB = oneOf(MIXER_SOURCES_B);
rackShape.crtColorMode = number(0, CRT_COLOR_MODES.length - 1, true);

const layer = record(
  {
    id: text(MAX_SCENE_ID, true),
    kind: oneOf(LAYER_KINDS),
    preset: oneOf(EFFECT_IDS),
    enabled: bool,
    opacity: number(0, 1),
    blendMode: oneOf(BLEND_MODES.map((b) => b.id)),
    nome: text(MAX_NAME),
  },
  ['id', 'kind'],
);

const named = (idMax: number, nameMax: number, more: Shape = {}) =>
  record({ id: text(idMax, true), nome: text(nameMax), ...more }, ['id']);

const corner: Rule = (v) => {
  if (!Array.isArray(v) || v.length !== 2) return undefined;
  const x = number(0, 1)(v[0]);
  const y = number(0, 1)(v[1]);
  return x === undefined || y === undefined ? undefined : [x, y];
};
const keystone = record(Object.fromEntries(CORNER_NAMES.map((n) => [n, corner])), CORNER_NAMES);

const caption = record(
  {
    text: text(MAX_CAPTION),
    position: oneOf(CAPTION_POSITIONS.map((p) => p.id)),
    size: number(CAPTION_SIZE.min, CAPTION_SIZE.max),
    color: text(MAX_COLOR),
  },
  ['text'],
);

const signal = orNull(
  record({ sessao: text(MAX_SIGNAL_ID, true), sdp: text(MAX_SDP), oferta: text(MAX_SIGNAL_ID) }, ['sessao', 'sdp']),
);
const signals = orNull(map(signal, MAX_RECEIVERS, MAX_SIGNAL_ID));

const counter = number(0, MAX_COUNTER, true);

const DOCUMENT: Shape = {
  version: counter,
  updatedAt: counter,
  conflito: bool,
  httpsPorta: orNull(number(1, 65535, true)),
  preset: oneOf(EFFECT_IDS),
  params: record(paramsShape),
  audioStarted: bool,
  audioSource: oneOf(AUDIO_SOURCES),
  sensitivity: number(SENSITIVITY_MIN, SENSITIVITY_MAX),
  camadas: list(layer, MAX_LAYERS),
  rack: record(rackShape),
  liveMode: bool,
  liveDwellSec: number(LIVE_DWELL_MIN, LIVE_DWELL_MAX),
  transicaoCorte: bool,
  renderRes: oneOf(RENDER_RES_IDS),
  cameraLigada: bool,
  cameraAtual: orNull(text(MAX_ID, true)),
  cameras: list(named(MAX_ID, MAX_NAME), MAX_DEVICES),
  cenas: list(named(MAX_SCENE_ID, MAX_SCENE_NAME, { preset: oneOf(EFFECT_IDS) }), MAX_SCENES),
  cenaAtiva: orNull(text(MAX_SCENE_ID, true)),
  lookAtivo: orNull(oneOf(ANALOG_PRESETS.map((l) => l.id))),
  audio: record({
    // a level meter, not a control: any sane bound will do
    volume: number(0, 10),
    demo: bool,
    tocando: bool,
    tempo: number(0, MAX_SECONDS),
    duracao: number(0, MAX_SECONDS),
    faixa: orNull(text(MAX_NAME)),
    apps: list(named(MAX_ID, MAX_NAME), MAX_APPS),
    app: orNull(text(MAX_ID)),
    erro: orNull(text(MAX_ERROR)),
  }),
  comando: orNull(
    record(
      {
        nome: text(MAX_SIGNAL_ID),
        id: either(text(MAX_SIGNAL_ID, true), number(-MAX_COUNTER, MAX_COUNTER, true)),
        valor: text(MAX_COMMAND_VALUE),
      },
      ['id'],
    ),
  ),
  comandoFeito: orNull(text(MAX_SIGNAL_ID)),
  camCel: orNull(record({ sessao: orNull(text(MAX_SIGNAL_ID, true)), ofertas: signals, respostas: signals })),
  keystone,
  keystoneEnabled: bool,
  resolucaoAdaptativa: bool,
  legenda: orNull(caption),
};

const document = record(DOCUMENT);

/** The document as the pages may use it, or null when what came is not an object at all. */
export function validDocument(v: unknown): Doc | null {
  return document(v) ?? null;
}
