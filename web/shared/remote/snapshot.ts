// The desk snapshot: the part of the remote state the desk writes, built from its store.
import { ANALOG_PRESETS, type AnalogRack } from '../../model/analogRack';
import type { DeskState } from '../store';
import { appsDaMesa } from './apps';
import { camera } from './cameraControl';
import type { Doc } from './json';
import { deskOutput } from './deskOutput';

const redondo2 = (n: number) => Math.round(n * 100) / 100;
const inteiro = (n: number) => (Number.isFinite(n) ? Math.round(n) : 0);

/** The first look all of whose values equal the rack's, when the rack is on. */
export function lookAtivo(rack: AnalogRack): string | null {
  if (!rack.enabled) return null;
  const chaves = Object.keys(rack) as (keyof AnalogRack)[];
  for (const look of ANALOG_PRESETS) {
    if (chaves.every((k) => look.params[k] === rack[k])) return look.id;
  }
  return null;
}

export function deskSnapshot(s: DeskState, near: boolean): Doc {
  const cam = camera();
  const ligada = cam?.cameraEstaLigada() ?? false;
  return {
    preset: s.preset,
    params: s.params,
    audioStarted: s.audioStarted,
    audioSource: s.audioSource,
    sensitivity: s.sensitivity,
    camadas: s.layers.map((l) => {
      const e: Doc = {
        id: l.id,
        kind: l.kind,
        preset: l.preset,
        enabled: l.enabled,
        opacity: l.opacity,
        blendMode: l.blendMode,
      };
      if (l.kind !== 'shader' && l.mediaName) e.nome = l.mediaName;
      return e;
    }),
    rack: s.analogRack,
    liveMode: s.liveMode,
    liveDwellSec: s.liveDwellSec,
    transicaoCorte: s.cutTransition,
    renderRes: s.renderRes,
    cameraLigada: ligada,
    cameraAtual: ligada ? (cam?.cameraNoAr() ?? null) : null,
    cameras: near ? s.videoDevices.map((d) => ({ id: d.deviceId, nome: d.label })) : [],
    cenas: near ? s.savedShows.map((c) => ({ id: c.id, nome: c.name, preset: c.preset })) : [],
    cenaAtiva: s.currentScene,
    lookAtivo: lookAtivo(s.analogRack),
    // beyond the shared show: what the projection window needs to map and caption like the desk
    ...deskOutput(s),
    audio: {
      volume: redondo2(s.audioLevels.volume),
      demo: s.demoActive,
      tocando: s.audioPlaying,
      tempo: inteiro(s.audioTime),
      duracao: inteiro(s.audioDuration),
      faixa: s.audioFileName,
      // Always sent, empty too: the server merges objects member by member, so a list left
      // out would keep the last non-empty one forever.
      apps: appsDaMesa.lista,
      app: appsDaMesa.app,
      erro: appsDaMesa.erro,
    },
  };
}
