// What the phone camera and its receivers write to each other inside the remote state's
// `camCel` member. Offers and answers carry the id of the offer they belong to (`oferta`), so a
// late answer to an older offer is never mistaken for the answer to the current one.
import type { RemoteStateDoc } from '../../bridge/native';

export interface EntradaSinal {
  sessao: string;
  sdp: string;
  oferta?: string;
}

export interface CamCel {
  sessao?: string | null;
  ofertas?: Record<string, EntradaSinal | null> | null;
  respostas?: Record<string, EntradaSinal | null> | null;
}

/** The write a page gives to the camera link: posts a patch, yields the answer or nothing. */
export type EnviarPatch = (patch: Record<string, unknown>) => Promise<RemoteStateDoc | null | undefined> | void;

/** Run, receiver and offer ids: the time in base 36, a hyphen, six random base-36 characters. */
export function novoId(): string {
  let tail = '';
  while (tail.length < 6) tail += Math.random().toString(36).slice(2);
  return `${Date.now().toString(36)}-${tail.slice(0, 6)}`;
}

/** Reads `camCel` from a document, tolerating anything a writer may have left there. */
export function lerCamCel(valor: unknown): CamCel {
  return valor && typeof valor === 'object' ? (valor as CamCel) : {};
}

export function entrada(mapa: CamCel['ofertas'], id: string): EntradaSinal | null {
  const e = mapa && typeof mapa === 'object' ? mapa[id] : null;
  return e && typeof e === 'object' && typeof e.sdp === 'string' && typeof e.sessao === 'string' ? e : null;
}

/** Waits until address gathering is complete, at most `ms`: the SDP then carries every candidate. */
export function esperarCandidatos(pc: RTCPeerConnection, ms = 2500): Promise<void> {
  if (pc.iceGatheringState === 'complete') return Promise.resolve();
  return new Promise((ok) => {
    const timer = setTimeout(done, ms);
    function done() {
      clearTimeout(timer);
      pc.removeEventListener('icegatheringstatechange', check);
      ok();
    }
    function check() {
      if (pc.iceGatheringState === 'complete') done();
    }
    pc.addEventListener('icegatheringstatechange', check);
  });
}

export function versaoDe(doc: unknown): number | undefined {
  const v = doc && typeof doc === 'object' ? (doc as { version?: unknown }).version : undefined;
  return typeof v === 'number' ? v : undefined;
}

/** Local network only: no relay or address-discovery servers. */
export const CONFIG_RTC: RTCConfiguration = { iceServers: [] };

// An offer or an answer that does not show up in the document this long after it was sent is
// taken as lost and sent again.
export const PRAZO_REENVIO_MS = 3000;
// A phone answer whose connection never came up is dropped after this long (its receiver is gone).
export const ABANDONO_MS = 15000;
// A receiver that has had no working connection to the phone for this long takes the phone as
// gone: it releases the camera role and reports the loss.
export const SEM_CELULAR_MS = 12000;
