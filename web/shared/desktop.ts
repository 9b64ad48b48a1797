// The page side of the native bridge. Inside the program the window shell injects
// window.__PRISMOTRON__ before any page script runs; in a phone's browser it is absent,
// and every wrapper answers "not available" instead of failing.

export interface BridgeEvent<T> {
  payload: T;
}

export interface NativeBridge {
  core: { invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T> };
  event: {
    listen<T = unknown>(event: string, handler: (e: BridgeEvent<T>) => void): Promise<() => void>;
  };
}

declare global {
  interface Window {
    __PRISMOTRON__?: NativeBridge;
  }
}

export interface StageInfo {
  ativo: boolean;
  chave: string;
  endereco: string;
  porta: number;
  qr: string;
}

export interface AudioLevels {
  bass: number;
  mid: number;
  treble: number;
  volume: number;
  spectrum: number[];
}

export interface AudioAppEntry {
  id: string;
  nome: string;
}

export type RemoteStateDoc = Record<string, unknown> & { version?: number; updatedAt?: number };

function bridge(): NativeBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__PRISMOTRON__;
}

export function noApp(): boolean {
  return bridge() !== undefined;
}

// Quiet call: a failure is logged and read as null, so callers treat null as "not available".
async function quiet<T>(command: string, args: Record<string, unknown> = {}): Promise<T | null> {
  const b = bridge();
  if (!b) return null;
  try {
    return ((await b.core.invoke<T>(command, args)) ?? null) as T | null;
  } catch (error) {
    console.warn(`[desktop] ${command} falhou:`, error);
    return null;
  }
}

// A command whose null answer is its success: true when it succeeded, false otherwise.
async function feito(command: string, args: Record<string, unknown> = {}): Promise<boolean> {
  const b = bridge();
  if (!b) return false;
  try {
    await b.core.invoke(command, args);
    return true;
  } catch (error) {
    console.warn(`[desktop] ${command} falhou:`, error);
    return false;
  }
}

export const abrirProjecao = () => quiet<null>('abrir_projecao');
/** abrir_projecao, telling whether the window was opened or focused. */
export const abrirProjecaoFeito = () => feito('abrir_projecao');
export const projecaoTelaCheia = (cheia: boolean) => quiet<null>('projecao_tela_cheia', { cheia });
export const projecaoAlternarTelaCheia = () => quiet<null>('projecao_alternar_tela_cheia');
/** projecao_tela_cheia, telling whether the projection window's full screen was set. */
export const projecaoTelaCheiaFeito = (cheia: boolean) => feito('projecao_tela_cheia', { cheia });
export const salvarEmDownloads = (nome: string, conteudo: string) =>
  quiet<string>('salvar_em_downloads', { nome, conteudo });
export const infoPalco = () => quiet<StageInfo>('info_palco');
export const estadoRemotoLocal = () => quiet<RemoteStateDoc>('estado_remoto');
export const estadoRemotoGravar = (patch: Record<string, unknown>) =>
  quiet<RemoteStateDoc>('estado_remoto_gravar', { patch });
export const audioAtual = () => quiet<string>('audio_atual');
export const audioNiveis = () => quiet<AudioLevels>('audio_niveis');
export const audioParar = () => quiet<null>('audio_parar');
/** The captured application's samples after sample `desde`: 16-bit little-endian mono, base64. */
export const audioSom = (desde: number) => quiet<{ ate: number; taxa: number; pcm: string }>('audio_som', { desde });

export async function audioApps(): Promise<AudioAppEntry[]> {
  const b = bridge();
  if (!b) return [];
  return b.core.invoke<AudioAppEntry[]>('audio_apps', {});
}

export async function audioCapturar(bundle: string): Promise<null> {
  const b = bridge();
  if (!b) throw new Error('fora do app');
  return b.core.invoke<null>('audio_capturar', { bundle });
}

export async function ouvirPalco(handler: (doc: RemoteStateDoc) => void): Promise<(() => void) | null> {
  return ouvirEventos(['palco:estado'], handler);
}

/** The mirror also hears the desk's own writes (palco:mesa), so it need not wait for a read. */
export async function ouvirPalcoEMesa(handler: (doc: RemoteStateDoc) => void): Promise<(() => void) | null> {
  return ouvirEventos(['palco:estado', 'palco:mesa'], handler);
}

async function ouvirEventos(eventos: string[], handler: (doc: RemoteStateDoc) => void): Promise<(() => void) | null> {
  const b = bridge();
  if (!b) return null;
  const parar: (() => void)[] = [];
  try {
    for (const ev of eventos) parar.push(await b.event.listen<RemoteStateDoc>(ev, (e) => handler(e.payload)));
  } catch {
    parar.forEach((p) => p());
    return null;
  }
  return () => parar.forEach((p) => p());
}

// Takes streamed into Downloads while they record: slices travel as base64 text.
export const gravacaoAbrir = (nome: string) => quiet<string>('gravacao_abrir', { nome });
export const gravacaoAnexar = (nome: string, dados: string) => quiet<number>('gravacao_anexar', { nome, dados });
export const gravacaoEscrever = (nome: string, posicao: number, dados: string) =>
  quiet<number>('gravacao_escrever', { nome, posicao, dados });
export const gravacaoConcluir = (nome: string, final: string) => quiet<string>('gravacao_concluir', { nome, final });
export const gravacaoDescartar = (nome: string) => quiet<boolean>('gravacao_descartar', { nome });

// MIDI inside the program: the window's engine has no Web MIDI, so the native MIDI layer lists
// the connected inputs and forwards their messages as two events.
export interface MidiEntrada {
  id: string;
  nome: string;
}

export interface MidiMensagem {
  porta: string; // the id of the input it came from
  dados: number[];
}

export const midiEntradas = () => quiet<MidiEntrada[]>('midi_entradas');

/** Subscribes to "midi:entradas" (the connected inputs, after every change) and "midi:mensagens" (batches of messages, in arrival order). */
export async function ouvirMidi(
  onEntradas: (entradas: MidiEntrada[]) => void,
  onMensagens: (mensagens: MidiMensagem[]) => void,
): Promise<(() => void) | null> {
  const b = bridge();
  if (!b) return null;
  try {
    const parar = await Promise.all([
      b.event.listen<MidiEntrada[]>('midi:entradas', (e) => onEntradas(e.payload)),
      b.event.listen<MidiMensagem[]>('midi:mensagens', (e) => onMensagens(e.payload)),
    ]);
    return () => parar.forEach((p) => p());
  } catch {
    return null;
  }
}
