// The phone shows its own changes at once: each change is laid over the displayed document
// until a document from the stage server carries it (or it grows stale), so a read that left
// before the write landed does not flick a control back.
import type { RemoteStateDoc } from '../bridge/native';

type Doc = RemoteStateDoc;

// Members whose records a patch changes key by key.
const FUNDOS = new Set(['params', 'rack']);
// A change no document confirms within this long is dropped (the desk refused or overrode it).
export const VALIDADE_MS = 2000;

function objeto(v: unknown): v is Record<string, unknown> {
  return !!v && typeof v === 'object' && !Array.isArray(v);
}

/** Deep equality of JSON values, member order ignored. */
export function iguais(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (Array.isArray(a)) return Array.isArray(b) && a.length === b.length && a.every((x, i) => iguais(x, b[i]));
  if (objeto(a) && objeto(b)) {
    const ka = Object.keys(a);
    return ka.length === Object.keys(b).length && ka.every((k) => iguais(a[k], b[k]));
  }
  return false;
}

/** The patch's members replace the document's; `params` and `rack` merge one level deeper. */
export function mesclar(doc: Doc, patch: Record<string, unknown>): Doc {
  const out: Doc = { ...doc };
  for (const [k, v] of Object.entries(patch)) {
    const velho = out[k];
    out[k] = FUNDOS.has(k) && objeto(velho) && objeto(v) ? { ...velho, ...v } : v;
  }
  return out;
}

/** Whether the document already holds everything the patch sets. */
export function confirma(doc: Doc, patch: Record<string, unknown>): boolean {
  return Object.entries(patch).every(([k, v]) => {
    const atual = doc[k];
    if (FUNDOS.has(k) && objeto(v))
      return objeto(atual) && Object.entries(v).every(([kk, vv]) => iguais(atual[kk], vv));
    return iguais(atual, v);
  });
}

export interface Mudanca {
  patch: Record<string, unknown>;
  em: number;
}

/**
 * Adds a change: members it sets leave the earlier pending changes (it supersedes them), so a
 * stale copy of a list can never be laid back over the document once the newer one is confirmed.
 */
export function acrescentar(lista: readonly Mudanca[], patch: Record<string, unknown>, agora: number): Mudanca[] {
  const out: Mudanca[] = [];
  for (const m of lista) {
    if (agora - m.em >= VALIDADE_MS) continue;
    const resto: Record<string, unknown> = {};
    for (const [k, v] of Object.entries(m.patch)) {
      if (!(k in patch)) resto[k] = v;
      else if (FUNDOS.has(k) && objeto(v) && objeto(patch[k])) {
        const sub = Object.fromEntries(
          Object.entries(v).filter(([kk]) => !(kk in (patch[k] as Record<string, unknown>))),
        );
        if (Object.keys(sub).length) resto[k] = sub;
      }
    }
    if (Object.keys(resto).length) out.push({ patch: resto, em: m.em });
  }
  out.push({ patch, em: agora });
  return out;
}

/** The pending changes still waiting for a document that carries them. */
export function pendentesDepois(doc: Doc | null, lista: readonly Mudanca[], agora: number): Mudanca[] {
  if (!doc) return lista.filter((m) => agora - m.em < VALIDADE_MS);
  return lista.filter((m) => agora - m.em < VALIDADE_MS && !confirma(doc, m.patch));
}

export function exibir(doc: Doc | null, lista: readonly Mudanca[]): Doc | null {
  if (!doc) return null;
  return lista.reduce((d, m) => mesclar(d, m.patch), doc);
}
