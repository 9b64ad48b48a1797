// Requests to the shared-looks service, always at "/api/community" of the page's own origin.
import { lerListaDeVisuais, type VisualCompartilhado } from './sharedLook';

const BASE = '/api/community';
export const AVISO_ROTAS = 'A biblioteca compartilhada precisa das rotas /api do serviço da comunidade.';
export const SEM_REDE = 'sem conexão com a biblioteca compartilhada';

/** The look list, or null when there is no service answering a list here. */
export async function listarVisuais(): Promise<VisualCompartilhado[] | null> {
  try {
    const r = await fetch(`${BASE}?sort=likes`, { headers: { Accept: 'application/json' } });
    if (!r.ok) return null;
    return lerListaDeVisuais(await r.json());
  } catch {
    return null;
  }
}

export type Publicacao = {
  name: string;
  author: string;
  preset: string;
  params: unknown;
  keystone: unknown;
  layers: unknown[];
};

/** Null when published, else the message for the operator. */
export async function publicarVisual(corpo: Publicacao): Promise<string | null> {
  let r: Response;
  try {
    r = await fetch(BASE, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(corpo),
    });
  } catch {
    return SEM_REDE;
  }
  if (r.ok) return null;
  let erro: unknown;
  try {
    erro = ((await r.json()) as { error?: unknown })?.error;
  } catch {
    erro = undefined;
  }
  return typeof erro === 'string' && erro ? erro.slice(0, 200) : `falhou (HTTP ${r.status})`;
}

/** The new like count, or null when the like did not go through. */
export async function curtirVisual(id: string): Promise<number | null> {
  try {
    const r = await fetch(`${BASE}/${encodeURIComponent(id)}/like`, { method: 'POST' });
    if (!r.ok) return null;
    const corpo = (await r.json()) as { likes?: unknown };
    const n = corpo?.likes;
    return typeof n === 'number' && Number.isFinite(n) && n >= 0 ? Math.floor(n) : null;
  } catch {
    return null;
  }
}
