// What every tab of the phone page gets from the page.
import type { RemoteStateDoc } from '../bridge/native';
import type { EstadoDoComando } from './command';
import type { CameraSender } from './camera/sender';

export type Doc = RemoteStateDoc;

export interface Remoto {
  /** The displayed state: the last document with the phone's own changes laid over it. */
  doc: Doc;
  chave: string;
  perto: boolean;
  /** Writes a change: at once (buttons, toggles) or gathered with the next ones (faders). */
  mudar(patch: Record<string, unknown>, atrasado?: boolean): void;
  comando(nome: string, valor?: string): void;
  /** State of the button that sends `nome` (with `valor`). */
  estado(nome: string, valor?: string): EstadoDoComando;
  /** State of the pending command whose key starts with `prefixo`. */
  estadoQueComeca(prefixo: string): EstadoDoComando;
  emissor: CameraSender;
}

export function objeto(v: unknown): Record<string, unknown> {
  return v && typeof v === 'object' && !Array.isArray(v) ? (v as Record<string, unknown>) : {};
}

export function lista<T = Record<string, unknown>>(v: unknown): T[] {
  return Array.isArray(v) ? (v.filter((x) => x && typeof x === 'object') as T[]) : [];
}

export function numero(v: unknown): number | undefined {
  return typeof v === 'number' && Number.isFinite(v) ? v : undefined;
}

export function texto(v: unknown): string | undefined {
  return typeof v === 'string' ? v : undefined;
}
