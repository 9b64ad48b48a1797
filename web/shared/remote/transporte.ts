// How a page reaches the remote state: over the native bridge inside the program, over HTTP
// to the stage server elsewhere. Reads and writes never throw; they report the connection.
import { estadoRemotoGravar, estadoRemotoLocal, noApp } from '../desktop';
import { ehObjeto, type Doc } from './json';

export type Conexao = 'ligando' | 'online' | 'offline' | 'sem-chave';

export const CAMINHO_API = '/api/remote-state';

export interface Transporte {
  /** A document, or null when there is none (the connection was reported). */
  ler(): Promise<Doc | null>;
  /** The answer, or null when the write failed (the connection was reported). */
  gravar(corpo: Doc): Promise<Doc | null>;
}

export interface OpcoesTransporte {
  /** Reports a connection change caused by a read or a write. */
  conexao(c: Conexao): void;
  /** The pairing key sent with HTTP writes. */
  chave(): string;
  /** True once the page is closing: failures are no longer reported. */
  fechando(): boolean;
  /** A slow read is abandoned after this many milliseconds. */
  prazoLeitura: number;
  /** Server address for HTTP ("" = the page's own origin). */
  base?: string;
}

export function transportePonte(o: OpcoesTransporte): Transporte {
  return {
    // A null read means the stage server is not running: nothing to report.
    ler: async () => {
      const doc = await estadoRemotoLocal();
      return ehObjeto(doc) ? doc : null;
    },
    gravar: async (corpo) => {
      const r = await estadoRemotoGravar(corpo);
      if (!ehObjeto(r)) {
        o.conexao('offline');
        return null;
      }
      o.conexao('online');
      return r;
    },
  };
}

export function transporteHttp(o: OpcoesTransporte): Transporte {
  const url = (o.base ?? '') + CAMINHO_API;
  return {
    ler: async () => {
      const abort = typeof AbortController === 'undefined' ? null : new AbortController();
      const prazo = abort ? setTimeout(() => abort.abort(), o.prazoLeitura) : null;
      try {
        // revalidated every time: the server answers 304 (no body) while the document is the
        // one this browser already holds, and compresses it when it has changed
        const res = await fetch(url, { cache: 'no-cache', signal: abort?.signal });
        if (!res.ok) throw new Error(String(res.status));
        const doc = await res.json();
        return ehObjeto(doc) ? doc : null;
      } catch {
        if (!o.fechando()) o.conexao('offline');
        return null;
      } finally {
        if (prazo) clearTimeout(prazo);
      }
    },
    gravar: async (corpo) => {
      const headers: Record<string, string> = { 'Content-Type': 'application/json' };
      const chave = o.chave();
      if (chave) headers['x-remote-key'] = chave;
      try {
        const res = await fetch(url, { method: 'POST', headers, body: JSON.stringify(corpo), cache: 'no-store' });
        if (res.status === 401) {
          o.conexao('sem-chave');
          return null;
        }
        if (!res.ok) throw new Error(String(res.status));
        const doc = await res.json();
        if (!ehObjeto(doc)) throw new Error('resposta sem documento');
        o.conexao('online');
        return doc;
      } catch {
        o.conexao('offline');
        return null;
      }
    },
  };
}

export function transportePara(o: OpcoesTransporte, dentroDoApp: boolean = noApp()): Transporte {
  return dentroDoApp ? transportePonte(o) : transporteHttp(o);
}
