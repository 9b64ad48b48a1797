// The commands a phone leaves in the remote state, and what the desk or the projection
// window does with each. Every action tells whether it succeeded; the desk reports the
// successful ones back in comandoFeito.
import {
  openProjectionDone,
  currentAudioSource,
  captureAudioApp,
  insideProgram,
  setProjectionFullScreenDone,
} from '../../bridge/native';
import { useStore, type DeskStore } from '../store';
import { appsDaMesa } from './apps';
import { camera } from './cameraControl';
import type { Comando } from './client';
import { efeitoConhecido } from './applyDocument';

/** Commands the projection window and phones leave to the desk. */
export const DESK_ONLY: ReadonlySet<string> = new Set([
  'camera-ligar',
  'camera-listar',
  'cena',
  'cena-salvar',
  'camada-adicionar',
  'camada-remover',
  'camada-subir',
  'camada-descer',
  'camera-com-feedback',
  'camera-desligar',
]);

// Scene actions live with the scenes; a page without them cannot carry the scene commands out.
type ComCenas = DeskStore & Partial<{ saveShow(name: string): void; loadShow(id: string): void }>;

const texto = (v: unknown): string | null => (typeof v === 'string' ? v : null);

/**
 * Full screen asked from the network arrives without a user gesture, so a page's own request
 * is refused. Inside the program the projection window's native full screen is used; in a
 * browser the page's own request counts only when the page really went full screen.
 */
async function telaCheia(cheia: boolean): Promise<boolean> {
  if (insideProgram()) return setProjectionFullScreenDone(cheia);
  const doc = document;
  try {
    if (cheia && !doc.fullscreenElement) await doc.documentElement.requestFullscreen();
    else if (!cheia && doc.fullscreenElement) await doc.exitFullscreen();
  } catch {
    /* refused: told below */
  }
  const ok = !!doc.fullscreenElement === cheia;
  if (ok) useStore.setState({ fullscreen: cheia });
  return ok;
}

async function ligarCamera(deviceId: string): Promise<boolean> {
  const cam = camera();
  if (!cam) return false;
  return (await cam.ligarCamera(deviceId)) === true;
}

type Acao = (valor: unknown, s: ComCenas) => boolean | Promise<boolean>;

const ACOES: Record<string, Acao> = {
  'palco-entrar': () => telaCheia(true),
  'palco-sair': () => telaCheia(false),
  'camera-ligar': (valor, s) => {
    const v = texto(valor);
    if (v) s.setVideoDeviceId(v);
    return ligarCamera(v || useStore.getState().videoDeviceId || 'default');
  },
  'camera-listar': async (_v, s) => {
    const cam = camera();
    if (cam) s.setVideoDevices(await cam.listarCameras());
    return true;
  },
  cena: (valor, s) => {
    const id = texto(valor);
    if (!id || !s.loadShow || !s.savedShows.some((c) => c.id === id)) return false;
    s.loadShow(id);
    return true;
  },
  'cena-salvar': (valor, s) => {
    const nome = texto(valor);
    if (!nome || !nome.trim() || !s.saveShow) return false;
    s.saveShow(nome);
    return true;
  },
  'camada-adicionar': (valor, s) => {
    const antes = s.layers.length;
    s.addLayer(efeitoConhecido(valor) ? valor : undefined);
    return useStore.getState().layers.length > antes;
  },
  'camada-remover': (valor, s) => {
    const i = s.layers.findIndex((l) => l.id === valor);
    if (i < 1) return false;
    s.removeLayer(s.layers[i].id);
    return true;
  },
  'camada-subir': (valor, s) => moverCamada(valor, s, +1),
  'camada-descer': (valor, s) => moverCamada(valor, s, -1),
  'camera-com-feedback': async (_v, s) => {
    await ligarCamera('default');
    s.applyAnalogPreset('camera-feedback');
    return true;
  },
  'camera-desligar': () => {
    camera()?.desligarCamera();
    return true;
  },
  'trilha-play': () => {
    useStore.getState().toggleAudioPlay();
    return true;
  },
  'feedback-limpar': (_v, s) => {
    s.resetFeedback();
    return true;
  },
  'rack-zerar': (_v, s) => {
    s.resetAnalog();
    return true;
  },
  look: (valor, s) => {
    const id = texto(valor);
    if (id) s.applyAnalogPreset(id);
    return true;
  },
  'projecao-abrir': () => (insideProgram() ? openProjectionDone() : false),
  'audio-app': async (valor, s) => {
    const bundle = texto(valor) ?? '';
    try {
      await captureAudioApp(bundle);
      appsDaMesa.app = bundle;
    } catch {
      appsDaMesa.app = (await currentAudioSource()) ?? null;
    }
    s.setAudioSource('system');
    s.setAudioStarted(true);
    return true;
  },
};

function moverCamada(valor: unknown, s: ComCenas, passo: 1 | -1): boolean {
  const i = s.layers.findIndex((l) => l.id === valor);
  const alvo = i + passo;
  if (i < 1 || alvo < 1 || alvo >= s.layers.length) return false;
  s.reorderLayers(s.layers[i].id, s.layers[alvo].id);
  return true;
}

/** Runs a command's action; an unknown name does nothing and counts as done. */
export async function runCommand(c: Comando): Promise<boolean> {
  const acao = ACOES[c.nome];
  if (!acao) return true;
  const valor = c.valor === null ? undefined : c.valor;
  return acao(valor, useStore.getState() as ComCenas);
}

export const NOMES_DOS_COMANDOS = Object.keys(ACOES);
