// Applies a received remote state document to the page's store. The desk ("mesa") applies
// only what changed since the document it last took into account, so its own older values
// never undo a phone's change; the projection window ("espelho") follows every key. Documents
// arrive checked (validDocument: known members, values inside their control's range); the type
// tests here stay so that nothing else handed in can reach the renderer as NaN either.
import { ANALOG_DEFAULTS, type AnalogRack } from '../../visual/analogRack';
import { PRESETS } from '../../visual/catalog';
import { makeCameraLayer, makeLayer, type Layer, type LayerKind } from '../../visual/layers';
import { DEFAULT_PARAMS, type ShowParams } from '../../visual/params';
import { useStore } from '../store';
import { camera } from './camera';
import { ehObjeto, iguais, type Doc } from './json';
import { aplicarSaida } from './saida';

export const efeitoConhecido = (id: unknown): id is string =>
  typeof id === 'string' && PRESETS.some((p) => p.id === id);
const numero = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const textoCheio = (v: unknown): v is string => typeof v === 'string' && v !== '';
// own members only: `in` would also take "constructor" or "toString" for a parameter
const temProprio = (o: object, k: string) => Object.prototype.hasOwnProperty.call(o, k);

/** The members of a received params record that are valid show parameters. */
export function paramsValidos(v: Doc): Partial<ShowParams> {
  const out: Record<string, unknown> = {};
  for (const [k, x] of Object.entries(v)) {
    if (!temProprio(DEFAULT_PARAMS, k)) continue;
    if (k === 'colorMode' ? textoCheio(x) : numero(x)) out[k] = x;
  }
  return out as Partial<ShowParams>;
}

/** The members of a received rack record whose type is the rack field's own. */
export function rackValido(v: Doc): Partial<AnalogRack> {
  const out: Record<string, unknown> = {};
  for (const [k, x] of Object.entries(v)) {
    if (!temProprio(ANALOG_DEFAULTS, k)) continue;
    const padrao = (ANALOG_DEFAULTS as Record<string, unknown>)[k];
    if (typeof padrao === 'number' ? numero(x) : typeof x === typeof padrao) out[k] = x;
  }
  return out as Partial<AnalogRack>;
}

/** Members of `novo` whose value differs from the same member of `base` (all when no base). */
function diferentes(novo: Doc, base: unknown): Doc {
  if (!ehObjeto(base)) return novo;
  const out: Doc = {};
  for (const [k, v] of Object.entries(novo)) if (!iguais(v, base[k])) out[k] = v;
  return out;
}

const KINDS: readonly LayerKind[] = ['shader', 'image', 'video', 'camera'];

/** The fields of one received layer entry that have the right type. */
function camposDaCamada(e: Doc): Partial<Layer> {
  const out: Partial<Layer> = {};
  if (typeof e.enabled === 'boolean') out.enabled = e.enabled;
  if (numero(e.opacity)) out.opacity = e.opacity;
  if (textoCheio(e.blendMode)) out.blendMode = e.blendMode;
  return out;
}

const MESMA_CAMADA: (keyof Layer)[] = ['id', 'kind', 'preset', 'enabled', 'opacity', 'blendMode'];

/** The projection window's layer list rebuilt from the desk's: shader and camera layers only. */
export function espelharCamadas(remotas: unknown[], locais: Layer[], presetDaLoja: string): Layer[] {
  const out: Layer[] = [];
  const porId = new Map<string, Layer>();
  for (const l of locais) porId.set(l.id, l);
  for (const e of remotas) {
    if (!ehObjeto(e) || typeof e.id !== 'string' || !KINDS.includes(e.kind as LayerKind)) continue;
    const kind = e.kind as LayerKind;
    // Media files exist only in the desk's memory.
    if (kind === 'image' || kind === 'video') continue;
    const achada = porId.get(e.id);
    const local = achada && achada.kind === kind ? achada : undefined;
    const base = local ?? (kind === 'camera' ? makeCameraLayer() : makeLayer(presetDaLoja));
    out.push({
      ...base,
      id: e.id,
      kind,
      ...camposDaCamada(e),
      ...(efeitoConhecido(e.preset) ? { preset: e.preset } : {}),
    });
  }
  return out;
}

function mesmasCamadas(a: Layer[], b: Layer[]): boolean {
  return a.length === b.length && a.every((l, i) => MESMA_CAMADA.every((k) => l[k] === b[i][k]));
}

let ligandoCamera = false;

/** The projection window opens its own camera when the desk's list holds a camera layer. */
function espelharCamera(doc: Doc, camadas: Layer[]): void {
  const cam = camera();
  if (!cam) return;
  const remota = typeof doc.cameraAtual === 'string' ? doc.cameraAtual : null;
  if (remota === 'celular' || cam.cameraNoAr() === 'celular') return;
  const temCamada = camadas.some((l) => l.kind === 'camera');
  if (temCamada && !cam.cameraEstaLigada() && !cam.ligando() && !ligandoCamera) {
    ligandoCamera = true;
    void (async () => {
      try {
        const ok = await cam.ligarCamera(remota ?? 'default');
        if (ok !== true && remota) await cam.ligarCamera('default');
      } finally {
        ligandoCamera = false;
      }
    })();
  } else if (!temCamada && cam.cameraEstaLigada()) {
    cam.pararCamera();
  }
}

export type PapelQueAplica = 'mesa' | 'espelho';

export function aplicarDocumento(doc: Doc, base: Doc | null, papel: PapelQueAplica): void {
  const store = useStore.getState();
  const mudou = (k: string) => k in doc && (!base || !iguais(doc[k], base[k]));

  if (mudou('preset') && efeitoConhecido(doc.preset) && doc.preset !== store.preset) store.setPreset(doc.preset);

  if (mudou('params') && ehObjeto(doc.params)) {
    const p = paramsValidos(diferentes(doc.params, base?.params));
    if (Object.keys(p).length) store.setParams(p);
  }

  if (mudou('sensitivity') && numero(doc.sensitivity)) store.setSensitivity(doc.sensitivity);
  if (mudou('audioSource') && textoCheio(doc.audioSource)) store.setAudioSource(doc.audioSource);
  if (mudou('audioStarted') && typeof doc.audioStarted === 'boolean') store.setAudioStarted(doc.audioStarted);

  if (mudou('rack') && ehObjeto(doc.rack)) {
    const r = rackValido(diferentes(doc.rack, base?.rack));
    if (Object.keys(r).length) store.setAnalogParams(r);
  }

  if (mudou('liveMode') && typeof doc.liveMode === 'boolean') store.setLiveMode(doc.liveMode);
  if (mudou('liveDwellSec') && numero(doc.liveDwellSec)) store.setLiveDwellSec(doc.liveDwellSec);
  if (mudou('transicaoCorte') && typeof doc.transicaoCorte === 'boolean') store.setTransicaoCorte(doc.transicaoCorte);
  if (mudou('renderRes') && textoCheio(doc.renderRes)) store.setRenderRes(doc.renderRes);
  if (papel === 'espelho') aplicarSaida(doc, mudou);

  if (papel === 'espelho' && Array.isArray(doc.camadas)) {
    const atual = useStore.getState();
    const camadas = espelharCamadas(doc.camadas, atual.layers, atual.preset);
    if (camadas.length) {
      if (!mesmasCamadas(camadas, atual.layers)) atual.setLayers(camadas);
      espelharCamera(doc, camadas);
    }
  } else if (papel === 'mesa' && mudou('camadas') && Array.isArray(doc.camadas)) {
    // the base's entries by id, looked up once each: one pass over each list, not one per entry
    const antes = new Map<string, Doc>();
    if (Array.isArray(base?.camadas))
      for (const b of base!.camadas as unknown[])
        if (ehObjeto(b) && typeof b.id === 'string' && !antes.has(b.id)) antes.set(b.id, b);
    for (const e of doc.camadas) {
      if (!ehObjeto(e) || typeof e.id !== 'string') continue;
      const atual = useStore.getState();
      const indice = atual.layers.findIndex((l) => l.id === e.id);
      if (indice < 0) continue;
      const velha = antes.get(e.id);
      const campos: Partial<Layer> = {};
      for (const [k, v] of Object.entries(camposDaCamada(e)))
        if (!velha || !iguais(v, velha[k])) (campos as Doc)[k] = v;
      if (efeitoConhecido(e.preset) && (!velha || e.preset !== velha.preset)) campos.preset = e.preset;
      if (Object.keys(campos).length) atual.updateLayer(e.id, campos);
      if (indice === 0 && campos.preset && campos.preset !== atual.preset) atual.setPreset(campos.preset);
    }
  }
}
