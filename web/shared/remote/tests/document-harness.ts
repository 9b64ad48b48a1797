// Test bench for the check of received documents: random hostile documents go through
// validDocument and then into the real desk store, in the desk's and in the projection
// window's role; `fuzz` hands back every way a result broke the controls' rules, and how long
// the slowest document took to check and apply.
import { AUDIO_SOURCES, LIVE_DWELL_MAX, LIVE_DWELL_MIN, SENSITIVITY_MAX, SENSITIVITY_MIN } from '../../controlLimits';
import { initialDeskState, useStore } from '../../store';
import { ANALOG_DEFAULTS, RACK_RANGES, type RackNumberKey } from '../../../visual/analogRack';
import { PRESETS } from '../../../visual/catalog';
import { BLEND_MODES, MAX_LAYERS } from '../../../visual/layers';
import { COLOR_PALETTES, PARAM_RANGES, type NumericParamKey } from '../../../visual/params';
import { SmoothedRack } from '../../../visual/post/glide';
import { RENDER_RES_IDS, renderHeightFor } from '../../../visual/sizing';
import { EngineClock } from '../../../visual/uniforms';
import { aplicarDocumento } from '../aplicar';
import type { Doc } from '../json';
import { validDocument } from '../validDocument';

type Any = Record<string, any>;

// ---- random documents ---------------------------------------------------------------------

/** A small seeded generator (mulberry32), so a failing seed can be run again. */
function generator(seed: number) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const pick = <T>(xs: readonly T[]): T => xs[Math.floor(next() * xs.length)];
  return { next, pick, chance: (p: number) => next() < p };
}
type Gen = ReturnType<typeof generator>;

const NUMBERS = [0, -0, 1, -1, 0.5, 2.5, 33, 1080, 1e12, -1e12, 1e308, -1e308, Infinity, -Infinity, NaN, 5e-324];
const HOSTILE_TEXTS = ['', 'constructor', '__proto__', 'toString', 'hasOwnProperty', '<b>x</b>', 'x'.repeat(70_000)];
const TABLE_TEXTS = [
  ...PRESETS.map((p) => p.id),
  ...BLEND_MODES.map((b) => b.id),
  ...COLOR_PALETTES.map((c) => c.id),
  ...RENDER_RES_IDS,
  ...AUDIO_SOURCES,
  'shader',
  'camera',
  'image',
  'crossfade',
  'none',
];
const MEMBER_NAMES = [
  'preset',
  'params',
  'audioStarted',
  'audioSource',
  'sensitivity',
  'camadas',
  'rack',
  'liveMode',
  'liveDwellSec',
  'transicaoCorte',
  'renderRes',
  'cameraLigada',
  'cameraAtual',
  'cameras',
  'cenas',
  'cenaAtiva',
  'lookAtivo',
  'audio',
  'comando',
  'comandoFeito',
  'camCel',
  'keystone',
  'keystoneEnabled',
  'resolucaoAdaptativa',
  'legenda',
  'version',
  'updatedAt',
  'httpsPorta',
  'conflito',
];
const STRANGE_NAMES = ['constructor', 'toString', 'valueOf', 'junk', 'x'.repeat(300)];

function scalar(g: Gen): unknown {
  const r = g.next();
  if (r < 0.35) return g.pick(NUMBERS);
  if (r < 0.55) return g.pick(TABLE_TEXTS);
  if (r < 0.7) return g.pick(HOSTILE_TEXTS);
  if (r < 0.8) return g.chance(0.5);
  if (r < 0.9) return null;
  return undefined;
}

function value(g: Gen, depth: number): unknown {
  const r = g.next();
  if (depth > 3 || r < 0.6) return scalar(g);
  if (r < 0.8) return Array.from({ length: Math.floor(g.next() * 6) }, () => value(g, depth + 1));
  return record(g, [...MEMBER_NAMES.slice(0, 6), ...STRANGE_NAMES], depth + 1);
}

function record(g: Gen, names: readonly string[], depth = 1): Any {
  // an own "__proto__" member, as JSON.parse makes it
  const out: Any = g.chance(0.1) ? JSON.parse('{"__proto__": {"speed": 1e308, "polluted": true}}') : {};
  for (const k of names) if (g.chance(0.4)) out[k] = value(g, depth);
  return out;
}

/** A member's value: usually shaped like the real one with hostile values inside. */
function member(g: Gen, name: string): unknown {
  if (g.chance(0.25)) return value(g, 1);
  const entries = (n: number, make: () => unknown) => Array.from({ length: n }, make);
  const some = () => (g.chance(0.05) ? 35_000 : Math.floor(g.next() * 8));
  const num = () => (g.chance(0.7) ? g.pick(NUMBERS) : scalar(g));
  const txt = () => (g.chance(0.6) ? g.pick(TABLE_TEXTS) : scalar(g));
  const numbers = (keys: readonly string[]) => {
    const o = record(g, STRANGE_NAMES);
    for (const k of keys) if (g.chance(0.5)) o[k] = num();
    return o;
  };
  switch (name) {
    case 'params':
      return { ...numbers(Object.keys(PARAM_RANGES)), ...(g.chance(0.5) ? { colorMode: txt() } : {}) };
    case 'rack': {
      const o = numbers(Object.keys(ANALOG_DEFAULTS));
      if (g.chance(0.5)) o.enabled = scalar(g);
      if (g.chance(0.5)) o.mixerMode = txt();
      return o;
    }
    case 'camadas':
      return entries(some(), () => ({
        id: g.chance(0.8) ? `c${Math.floor(g.next() * 6)}` : scalar(g),
        kind: txt(),
        preset: txt(),
        enabled: scalar(g),
        opacity: num(),
        blendMode: txt(),
        nome: g.chance(0.5) ? txt() : { nome: 'x' },
      }));
    case 'cenas':
    case 'cameras':
      return entries(some(), () => ({ id: txt(), nome: g.chance(0.7) ? txt() : value(g, 2), preset: txt() }));
    case 'audio':
      return {
        volume: num(),
        apps: entries(some(), () => ({ id: txt(), nome: g.chance(0.5) ? txt() : { x: 1 } })),
        app: scalar(g),
        faixa: scalar(g),
        erro: value(g, 2),
        tempo: num(),
      };
    case 'camCel': {
      const sinais = () => {
        const o: Any = {};
        for (let i = 0, n = g.chance(0.05) ? 17_000 : 4; i < n; i++)
          o[`r${i}`] = g.chance(0.7) ? { sessao: txt(), sdp: txt(), oferta: scalar(g) } : scalar(g);
        return o;
      };
      return { sessao: scalar(g), ofertas: sinais(), respostas: sinais() };
    }
    case 'keystone':
      return { tl: [num(), num()], tr: [num(), num()], bl: [num(), num()], br: g.chance(0.5) ? [0, 1] : scalar(g) };
    case 'legenda':
      return { text: txt(), position: txt(), size: num(), color: txt() };
    case 'comando':
      return { nome: txt(), id: g.chance(0.5) ? txt() : num(), valor: value(g, 2) };
    default:
      return g.chance(0.5) ? scalar(g) : g.chance(0.5) ? g.pick(NUMBERS) : txt();
  }
}

export function randomDocument(g: Gen): Any {
  const doc = record(g, STRANGE_NAMES);
  for (const k of MEMBER_NAMES) if (g.chance(0.5)) doc[k] = member(g, k);
  return doc;
}

// ---- the rules a checked document must follow ------------------------------------------------

/** A value in a message, whatever it is (an object may carry its own "toString"). */
function show(v: unknown): string {
  try {
    return (typeof v === 'object' && v !== null ? JSON.stringify(v) : String(v)).slice(0, 60);
  } catch {
    return typeof v;
  }
}

const isObject = (v: unknown): v is Any => v !== null && typeof v === 'object' && !Array.isArray(v);
const within = (v: unknown, min: number, max: number) =>
  typeof v === 'number' && Number.isFinite(v) && v >= min && v <= max;
const has = (list: readonly unknown[], v: unknown) => list.includes(v);
const EFFECTS = PRESETS.map((p) => p.id);
const BLENDS = BLEND_MODES.map((b) => b.id);
const PALETTES = COLOR_PALETTES.map((c) => c.id);

function walk(v: unknown, path: string, out: string[]): void {
  if (typeof v === 'number' && !Number.isFinite(v)) out.push(`${path}: ${show(v)}`);
  else if (typeof v === 'string' && v.length > 65_536) out.push(`${path}: text of ${v.length}`);
  else if (v === undefined || typeof v === 'function') out.push(`${path}: ${typeof v}`);
  else if (Array.isArray(v)) {
    if (v.length > 128) out.push(`${path}: list of ${v.length}`);
    v.forEach((x, i) => walk(x, `${path}[${i}]`, out));
  } else if (v !== null && typeof v === 'object') {
    if (Object.getPrototypeOf(v) !== Object.prototype) out.push(`${path}: prototype replaced`);
    const keys = Object.keys(v);
    if (keys.length > 64) out.push(`${path}: ${keys.length} members`);
    for (const k of keys) walk((v as Any)[k], `${path}.${k}`, out);
  }
}

/** Every way `d` breaks the rules of a checked document. */
export function problems(d: Any): string[] {
  const out: string[] = [];
  walk(d, 'doc', out);
  for (const k of Object.keys(d)) if (!MEMBER_NAMES.includes(k)) out.push(`unknown member ${k.slice(0, 20)}`);
  const p = isObject(d.params) ? d.params : {};
  if ('params' in d && !isObject(d.params)) out.push('params not an object');
  for (const [k, v] of Object.entries(p)) {
    if (k === 'colorMode') {
      if (!has(PALETTES, v)) out.push(`params.colorMode ${show(v)}`);
    } else {
      const r = PARAM_RANGES[k as NumericParamKey];
      if (!r || !within(v, r.min, r.max)) out.push(`params.${k} ${show(v)}`);
    }
  }
  if ('rack' in d && !isObject(d.rack)) out.push('rack not an object');
  for (const [k, v] of Object.entries(isObject(d.rack) ? d.rack : {})) {
    const padrao = (ANALOG_DEFAULTS as Any)[k];
    const r = RACK_RANGES[k as RackNumberKey];
    if (padrao === undefined || typeof v !== typeof padrao || (r && !within(v, r.min, r.max)))
      out.push(`rack.${k} ${show(v)}`);
  }
  if ('camadas' in d) {
    const camadas = Array.isArray(d.camadas) ? d.camadas : [];
    if (!Array.isArray(d.camadas)) out.push('camadas not a list');
    if (camadas.length > MAX_LAYERS) out.push(`${camadas.length} layers`);
    for (const c of camadas) {
      if (!isObject(c)) {
        out.push('layer not an object');
        continue;
      }
      if (typeof c.id !== 'string' || typeof c.kind !== 'string') out.push('layer without id or kind');
      if ('opacity' in c && !within(c.opacity, 0, 1)) out.push(`opacity ${show(c.opacity)}`);
      if ('blendMode' in c && !has(BLENDS, c.blendMode)) out.push(`blendMode ${show(c.blendMode)}`);
      if ('preset' in c && !has(EFFECTS, c.preset)) out.push(`layer preset ${show(c.preset)}`);
      if ('nome' in c && typeof c.nome !== 'string') out.push('layer name not a text');
    }
  }
  if ('preset' in d && !has(EFFECTS, d.preset)) out.push(`preset ${show(d.preset)}`);
  if ('renderRes' in d && !has(RENDER_RES_IDS, d.renderRes)) out.push(`renderRes ${show(d.renderRes)}`);
  if ('audioSource' in d && !has(AUDIO_SOURCES, d.audioSource)) out.push(`audioSource ${show(d.audioSource)}`);
  if ('sensitivity' in d && !within(d.sensitivity, SENSITIVITY_MIN, SENSITIVITY_MAX)) out.push('sensitivity');
  if ('liveDwellSec' in d && !within(d.liveDwellSec, LIVE_DWELL_MIN, LIVE_DWELL_MAX)) out.push('liveDwellSec');
  const named = (list: unknown, what: string) => {
    if (list !== undefined && !Array.isArray(list)) out.push(`${what} not a list`);
    for (const e of Array.isArray(list) ? list : [])
      if (!isObject(e) || typeof e.id !== 'string' || ('nome' in e && typeof e.nome !== 'string'))
        out.push(`${what} entry`);
  };
  named(d.cenas, 'cenas');
  named(d.cameras, 'cameras');
  named(d.audio?.apps, 'audio.apps');
  for (const m of ['ofertas', 'respostas']) {
    const sinais = d.camCel?.[m];
    if (sinais && Object.keys(sinais).length > 8) out.push(`camCel.${m}: ${Object.keys(sinais).length}`);
  }
  if (d.legenda !== undefined && d.legenda !== null && !(isObject(d.legenda) && typeof d.legenda.text === 'string'))
    out.push('caption text');
  const again = validDocument(d);
  if (JSON.stringify(again) !== JSON.stringify(d)) out.push('a second check changes it');
  return out;
}

// ---- the store the documents are applied to --------------------------------------------------

function storeProblems(role: string): string[] {
  const s = useStore.getState();
  const out: string[] = [];
  for (const k of Object.keys(PARAM_RANGES) as NumericParamKey[]) {
    const r = PARAM_RANGES[k];
    if (!within(s.params[k], r.min, r.max)) out.push(`${role} store params.${k} ${s.params[k]}`);
  }
  if (!has(PALETTES, s.params.colorMode)) out.push(`${role} store colorMode`);
  for (const k of Object.keys(RACK_RANGES) as RackNumberKey[])
    if (!within(s.analogRack[k], RACK_RANGES[k].min, RACK_RANGES[k].max))
      out.push(`${role} store rack.${k} ${s.analogRack[k]}`);
  const h = renderHeightFor(s.renderRes);
  if (!has(RENDER_RES_IDS, s.renderRes) || (h !== null && !Number.isFinite(h))) out.push(`${role} renderRes`);
  if (s.layers.length === 0 || s.layers.length > MAX_LAYERS) out.push(`${role} ${s.layers.length} layers`);
  for (const l of s.layers)
    if (!within(l.opacity, 0, 1) || !has(BLENDS, l.blendMode) || !has(EFFECTS, l.preset))
      out.push(`${role} layer ${JSON.stringify(l).slice(0, 80)}`);
  if (!within(s.sensitivity, SENSITIVITY_MIN, SENSITIVITY_MAX)) out.push(`${role} sensitivity`);
  if (!within(s.liveDwellSec, LIVE_DWELL_MIN, LIVE_DWELL_MAX)) out.push(`${role} liveDwellSec`);
  if (!has(AUDIO_SOURCES, s.audioSource)) out.push(`${role} audioSource`);
  for (const c of Object.values(s.keystone) as number[][])
    if (!c.every((n) => within(n, 0, 1))) out.push(`${role} keystone`);
  return out;
}

export interface FuzzReport {
  documents: number;
  /** Members that came through the check, summed over all documents. */
  kept: number;
  problems: string[];
  /**
   * The slowest check plus apply of one document, in ms: the least of five more runs of the
   * document that was slowest, so time the machine gave to other processes does not count.
   */
  slowestMs: number;
}

function timeOf(raw: unknown, base: Doc | null, role: 'mesa' | 'espelho'): number {
  // the generator's own garbage is collected first, so the time is the page's own
  (window as { gc?: () => void }).gc?.();
  const t0 = performance.now();
  const doc = validDocument(raw);
  if (doc) aplicarDocumento(doc, role === 'mesa' ? base : null, role);
  return performance.now() - t0;
}

/** Checks `n` random documents from `seed` and applies them in both roles, with the glide and the clock running. */
export function fuzz(seed: number, n: number): FuzzReport {
  const g = generator(seed);
  const report: FuzzReport = { documents: 0, kept: 0, problems: [], slowestMs: 0 };
  const flag = (what: string[], i: number) => {
    for (const p of what) if (report.problems.length < 40) report.problems.push(`seed ${seed} doc ${i}: ${p}`);
  };
  let slowest: { ms: number; raw: unknown; base: Doc | null; role: 'mesa' | 'espelho' } = {
    ms: -1,
    raw: null,
    base: null,
    role: 'mesa',
  };
  for (const role of ['mesa', 'espelho'] as const) {
    useStore.setState(initialDeskState());
    // the same layer ids the documents use, so the desk's updates find them
    useStore.getState().setLayers(['c0', 'c1'].map((id, i) => ({ ...useStore.getState().layers[0], id, opacity: i })));
    const glide = new SmoothedRack(useStore.getState().analogRack);
    const clock = new EngineClock();
    let base: Doc | null = null;
    for (let i = 0; i < n; i++) {
      const raw = randomDocument(g);
      const t0 = performance.now();
      const doc = validDocument(raw);
      if (doc) aplicarDocumento(doc, role === 'mesa' ? base : null, role);
      const ms = performance.now() - t0;
      if (ms > slowest.ms) slowest = { ms, raw, base, role };
      report.documents++;
      if (!doc) {
        flag(['an object was refused whole'], i);
        continue;
      }
      report.kept += Object.keys(doc).length;
      flag(problems(doc), i);
      flag(storeProblems(role), i);
      // the renderer's view of the store, a few frames on
      const s = useStore.getState();
      for (let f = 0; f < 3; f++) {
        glide.step(s.analogRack, { dt: 0.016 });
        clock.tick(1000 * i + 16 * f, s.params);
      }
      if (!glide.values.every(Number.isFinite)) flag([`${role} glide ${glide.values.join(',')}`], i);
      if (!Number.isFinite(clock.phase)) flag([`${role} clock phase ${clock.phase}`], i);
      base = doc;
    }
  }
  report.slowestMs = Math.min(...[0, 1, 2, 3, 4].map(() => timeOf(slowest.raw, slowest.base, slowest.role)));
  return report;
}

(window as any).h = { fuzz, problems, randomDocument, validDocument, generator };
(window as any).harnessReady = true;
