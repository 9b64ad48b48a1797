// A look from the shared library, read like an import: every field is checked on its own and
// only what passes reaches the store. An unknown effect, a fifth layer, media addresses or
// fields of the wrong type are dropped, so a hostile entry can neither freeze the renderer nor
// make the page fetch from elsewhere.
import { shaderLayer } from '../../shared/scenes/sceneRecord';
import { isPresetId } from '../../model/catalog';
import { makeRecordId, MAX_LAYERS, type Layer } from '../../model/layers';
import { COLOR_PALETTES, DEFAULT_PARAMS, type ShowParams } from '../../model/params';

export type Canto = [number, number];
export type Cantos = Partial<Record<'tl' | 'tr' | 'bl' | 'br', Canto>>;

export interface VisualCompartilhado {
  id: string;
  name: string;
  author: string;
  createdAt: string | number | null;
  preset: string | null;
  params: Partial<ShowParams>;
  keystone: Cantos;
  layers: Layer[];
  likes: number;
}

export const MAX_VISUAIS = 200;
const MAX_ID = 128;
const MAX_NOME = 80;
const MAX_AUTOR = 60;
const CORES = new Set(COLOR_PALETTES.map((c) => c.id));

const objeto = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const numero = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

function texto(v: unknown, max: number, padrao: string): string {
  if (typeof v !== 'string') return padrao;
  const t = v.trim().slice(0, max);
  return t || padrao;
}

export function lerParams(raw: unknown): Partial<ShowParams> {
  const out: Partial<ShowParams> = {};
  if (!objeto(raw)) return out;
  for (const key of Object.keys(DEFAULT_PARAMS) as (keyof ShowParams)[]) {
    const v = raw[key];
    if (key === 'colorMode') {
      if (typeof v === 'string' && CORES.has(v)) out.colorMode = v;
    } else if (numero(v)) {
      (out as Record<string, number>)[key] = v;
    }
  }
  return out;
}

export function lerCantos(raw: unknown): Cantos {
  const out: Cantos = {};
  if (!objeto(raw)) return out;
  for (const nome of ['tl', 'tr', 'bl', 'br'] as const) {
    const c = raw[nome];
    if (Array.isArray(c) && c.length === 2 && c.every((n) => numero(n) && n >= 0 && n <= 1)) out[nome] = [c[0], c[1]];
  }
  return out;
}

/** Shader layers only, at most four (a longer list is refused whole), with fresh ids. */
export function lerCamadas(raw: unknown): Layer[] {
  if (!Array.isArray(raw) || raw.length > MAX_LAYERS) return [];
  const out: Layer[] = [];
  for (const entrada of raw) {
    const camada = shaderLayer(entrada);
    if (camada) out.push({ ...camada, id: makeRecordId(5) });
  }
  return out;
}

export function lerVisual(raw: unknown): VisualCompartilhado | null {
  if (!objeto(raw) || typeof raw.id !== 'string' || !raw.id || raw.id.length > MAX_ID) return null;
  const criado = raw.createdAt;
  return {
    id: raw.id,
    name: texto(raw.name, MAX_NOME, 'Visual sem nome'),
    author: texto(raw.author, MAX_AUTOR, 'Anônimo'),
    createdAt: (typeof criado === 'string' && criado.length <= 64) || numero(criado) ? criado : null,
    preset: isPresetId(raw.preset) ? raw.preset : null,
    params: lerParams(raw.params),
    keystone: lerCantos(raw.keystone),
    layers: lerCamadas(raw.layers),
    likes: numero(raw.likes) && raw.likes >= 0 ? Math.floor(raw.likes) : 0,
  };
}

/** The service's list, or null when the answer is not a list at all. */
export function lerListaDeVisuais(raw: unknown): VisualCompartilhado[] | null {
  if (!Array.isArray(raw)) return null;
  const out: VisualCompartilhado[] = [];
  const vistos = new Set<string>();
  for (const entrada of raw.slice(0, MAX_VISUAIS)) {
    const v = lerVisual(entrada);
    if (v && !vistos.has(v.id)) {
      vistos.add(v.id);
      out.push(v);
    }
  }
  return out;
}

/** "agora", minutes, hours or days since the look was published. */
export function idade(createdAt: string | number | null, agora = Date.now()): string {
  const quando = createdAt === null ? NaN : new Date(createdAt).getTime();
  if (!Number.isFinite(quando)) return 'agora';
  const min = Math.floor((agora - quando) / 60_000);
  if (min < 1) return 'agora';
  if (min < 60) return `${min}min`;
  const h = Math.floor(min / 60);
  if (h < 24) return `${h}h`;
  return `${Math.floor(h / 24)}d`;
}
