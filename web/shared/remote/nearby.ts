// Near or far: a page next to the stage server (inside the program, on this machine, or on a
// private LAN address) polls and writes fast; anything else waits longer between round trips.
import { insideProgram } from '../../bridge/native';

export interface Tempos {
  /** Reading interval. */
  leitura: number;
  /** Desk publishing delay. */
  publicacao: number;
  /** Phone write delay. */
  escrita: number;
  /** Phone command deadline. */
  resposta: number;
}

export const TEMPOS_PERTO: Readonly<Tempos> = Object.freeze({
  leitura: 120,
  publicacao: 60,
  escrita: 60,
  resposta: 1500,
});
export const TEMPOS_LONGE: Readonly<Tempos> = Object.freeze({
  leitura: 1000,
  publicacao: 5000,
  escrita: 250,
  resposta: 4000,
});

function ipv4(host: string): number[] | null {
  const m = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/.exec(host);
  if (!m) return null;
  const n = m.slice(1).map(Number);
  return n.every((x) => x <= 255) ? n : null;
}

/** True inside the program, on localhost, 127.0.0.1 or a private IPv4 address. */
export function perto(
  host: string = typeof location === 'undefined' ? '' : location.hostname,
  dentroDoApp: boolean = insideProgram(),
): boolean {
  if (dentroDoApp) return true;
  if (host === 'localhost' || host === '127.0.0.1') return true;
  const n = ipv4(host);
  if (!n) return false;
  return (n[0] === 192 && n[1] === 168) || n[0] === 10 || (n[0] === 172 && n[1] >= 16 && n[1] <= 31);
}

export function temposDaPagina(): Tempos {
  return perto() ? TEMPOS_PERTO : TEMPOS_LONGE;
}

/** How long a phone waits for the desk to confirm a command. */
export const limiteDeResposta: number = temposDaPagina().resposta;
