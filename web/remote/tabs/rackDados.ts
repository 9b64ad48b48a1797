// The rack's toggles and slider groups as the phone lays them out.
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

const f = (key: string, rotulo: string, min: number, max: number, passo = 0.01): FaderDoRack => ({
  key,
  rotulo,
  min,
  max,
  passo,
});

export const GRUPOS: readonly { titulo: string; faders: FaderDoRack[] }[] = [
  { titulo: 'Rack', faders: [f('mix', 'Mescla', 0, 1), f('glide', 'Glide', 0, 0.5)] },
  {
    titulo: 'Feedback',
    faders: [
      f('feedbackAmount', 'Rastro', 0, 1),
      f('feedbackZoom', 'Zoom', 0.9, 1.1, 0.002),
      f('feedbackRotate', 'Rotação', -1, 1),
      f('feedbackWarp', 'Distorção', 0, 1),
      f('feedbackColorShift', 'Matiz', -1, 1),
    ],
  },
  {
    titulo: 'VHS / CRT',
    faders: [
      f('crtIntensity', 'Intensidade', 0, 1),
      f('scanlines', 'Scanlines', 0, 1),
      f('chromaAberration', 'Aberração', 0, 1),
      f('tapeJitter', 'Tremido', 0, 1),
      f('halation', 'Halation', 0, 1),
    ],
  },
  {
    titulo: 'Glitch',
    faders: [
      f('dirtyAmount', 'Quantidade', 0, 1),
      f('horizontalTear', 'Rasgo', 0, 1),
      f('verticalRoll', 'Rolagem', 0, 1),
    ],
  },
  { titulo: 'Mixer A/B', faders: [f('mixerPosition', 'Posição', 0, 1), f('mixerAudioMod', 'Pelo áudio', 0, 1)] },
];

export function casasDoFader(passo: number): number {
  return passo < 0.01 ? 3 : 2;
}

export function grupo(titulo: string): FaderDoRack[] {
  return GRUPOS.find((g) => g.titulo === titulo)?.faders ?? [];
}
