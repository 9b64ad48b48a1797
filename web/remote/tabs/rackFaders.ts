// The rack's toggles and slider groups as the phone lays them out; ranges and steps are the
// model's, the same the desk's sliders use.
import { rackRange, type RackNumberKey } from '../../model/rackControls';

export interface FaderDoRack {
  key: string;
  rotulo: string;
  min: number;
  max: number;
  passo: number;
}

export const MODULOS: readonly { key: string; rotulo: string }[] = [
  { key: 'enabled', rotulo: 'Rack' },
  { key: 'feedbackEnabled', rotulo: 'Feedback' },
  { key: 'feedbackFreeze', rotulo: 'Congelar' },
  { key: 'crtEnabled', rotulo: 'VHS / CRT' },
  { key: 'dirtyEnabled', rotulo: 'Glitch' },
  { key: 'mixerEnabled', rotulo: 'Mixer A/B' },
  { key: 'enhancerEnabled', rotulo: 'Cor' },
];

const f = (key: RackNumberKey, rotulo: string): FaderDoRack => {
  const { min, max, step } = rackRange(key);
  return { key, rotulo, min, max, passo: step };
};

export const GRUPOS: readonly { titulo: string; faders: FaderDoRack[] }[] = [
  { titulo: 'Rack', faders: [f('mix', 'Mescla'), f('glide', 'Glide')] },
  {
    titulo: 'Feedback',
    faders: [
      f('feedbackAmount', 'Rastro'),
      f('feedbackZoom', 'Zoom'),
      f('feedbackRotate', 'Rotação'),
      f('feedbackWarp', 'Distorção'),
      f('feedbackColorShift', 'Matiz'),
    ],
  },
  {
    titulo: 'VHS / CRT',
    faders: [
      f('crtIntensity', 'Intensidade'),
      f('scanlines', 'Scanlines'),
      f('chromaAberration', 'Aberração'),
      f('tapeJitter', 'Tremido'),
      f('halation', 'Halation'),
    ],
  },
  {
    titulo: 'Glitch',
    faders: [f('dirtyAmount', 'Quantidade'), f('horizontalTear', 'Rasgo'), f('verticalRoll', 'Rolagem')],
  },
  { titulo: 'Mixer A/B', faders: [f('mixerPosition', 'Posição'), f('mixerAudioMod', 'Pelo áudio')] },
];

export function casasDoFader(passo: number): number {
  return passo < 0.01 ? 3 : 2;
}

export function grupo(titulo: string): FaderDoRack[] {
  return GRUPOS.find((g) => g.titulo === titulo)?.faders ?? [];
}
