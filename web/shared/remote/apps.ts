// The applications whose sound the desk can capture, asked of the native side at start and
// every 5000 ms so that phones can pick one.
import { listAudioApps, currentAudioSource, type AudioAppEntry } from '../../bridge/native';

export const INTERVALO_DOS_APPS = 5000;

export interface AppsDaMesa {
  lista: AudioAppEntry[];
  app: string | null;
  erro: string | null;
}

export const appsDaMesa: AppsDaMesa = { lista: [], app: null, erro: null };

function textoDoErro(e: unknown): string {
  return e instanceof Error ? e.message : typeof e === 'string' ? e : String(e);
}

export async function atualizarApps(): Promise<void> {
  try {
    const lista = await listAudioApps();
    appsDaMesa.lista = Array.isArray(lista)
      ? lista.filter((a) => a && typeof a.id === 'string' && typeof a.nome === 'string')
      : [];
    appsDaMesa.erro = null;
  } catch (e) {
    appsDaMesa.lista = [];
    appsDaMesa.erro = textoDoErro(e);
  }
  appsDaMesa.app = (await currentAudioSource()) ?? null;
}

/** Refreshes now and every interval; `mudou` runs after each refresh. Returns the stopper. */
export function acompanharApps(mudou: () => void): () => void {
  let parado = false;
  const uma = () =>
    void atualizarApps().then(() => {
      if (!parado) mudou();
    });
  uma();
  const id = setInterval(uma, INTERVALO_DOS_APPS);
  return () => {
    parado = true;
    clearInterval(id);
  };
}
