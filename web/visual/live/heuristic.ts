// The preset heuristic: a fixed set of rules that maps a few audio features to one of nine
// effects, a colour mode and a full parameter set. Live mode asks it every decision; the
// track analysis falls back to it when no suggestion service answers.
import type { ShowParams } from '../../model/params';

export interface TrackFeatures {
  avgBass: number;
  avgMid: number;
  avgTreble: number;
  energy: number;
  bassPunch: number;
  brightness: number;
  density: number;
  bpm: number;
  evolution: number;
  duration: number;
}

export interface Suggestion {
  preset: string;
  params: ShowParams;
  reasoning: string;
  source: string; // "heuristic", or "ai" from the suggestion service
}

const clamp = (x: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, x));

interface Rule {
  when: (f: TrackFeatures, flags: Flags) => boolean;
  preset: string;
  reasoning: string;
}
type Flags = { bassy: boolean; fast: boolean; punchy: boolean; bright: boolean; dense: boolean };

// First match wins; the last row always matches.
const RULES: Rule[] = [
  {
    when: (_, x) => x.bassy && x.fast && x.punchy,
    preset: 'cyber-tunnel',
    reasoning: 'Grave pulsante e BPM acelerado — efeito de túnel com forward motion acompanha a energia.',
  },
  {
    when: (f, x) => x.bassy && x.punchy && f.energy > 0.1,
    preset: 'solar-eclipse',
    reasoning: 'Grave dominante com pulsação forte — eclipse solar reage bem a drops.',
  },
  {
    when: (f, x) => x.fast && x.dense && f.energy > 0.08,
    preset: 'acid-tunnel',
    reasoning: 'Ritmo rápido e denso — wormhole ácido combina com intensidade.',
  },
  {
    when: (_, x) => x.bright && !x.dense,
    preset: 'particles',
    reasoning: 'Brilho de agudos com espaço aberto — campo de partículas etéreo reage bem.',
  },
  {
    when: (_, x) => x.bright && x.dense,
    preset: 'plasma-storm',
    reasoning: 'Agudos densos e ativos — tempestade de plasma acompanha o clímax.',
  },
  {
    when: (f, x) => x.bassy && f.brightness < 0.25,
    preset: 'liquid-3d',
    reasoning: 'Grave quente sem agudos — líquido 3D orgânico respira com a faixa.',
  },
  {
    when: (f) => f.density < 0.015 && f.energy < 0.05,
    preset: 'laser-grid',
    reasoning: 'Faixa mais contida — grade synthwave mantém presença sem competir.',
  },
  {
    when: (f, x) => x.dense && f.energy > 0.06,
    preset: 'kaleidoscope',
    reasoning: 'Energia distribuída — mandala psicodélica acompanha a textura densa.',
  },
  {
    when: () => true,
    preset: 'waves',
    reasoning: 'Características equilibradas — ondas fluidas combinam com a faixa.',
  },
];

export function heuristicAnalysis(f: TrackFeatures): Suggestion {
  const flags: Flags = {
    bassy: f.avgBass > 0.12,
    fast: f.bpm > 120,
    punchy: f.bassPunch > 0.04,
    bright: f.brightness > 0.33,
    dense: f.density > 0.03,
  };
  const rule = RULES.find((r) => r.when(f, flags))!;
  const colorMode =
    f.avgBass > 1.8 * f.avgTreble && f.avgBass > 0.08 ? 'fire' : f.brightness > 0.4 ? 'ocean' : 'psychedelic';
  return {
    preset: rule.preset,
    params: {
      intensity: clamp(3 * f.energy + 0.3, 0.4, 1),
      speed: clamp(0.6 + f.bpm / 130, 0.5, 1.8),
      hue: 0.5,
      reactivity: clamp(8 * f.bassPunch + 0.4, 0.5, 1),
      colorMode,
      blend: 0.3,
      zoom: 1,
      warp: clamp(6 * f.density, 0.1, 0.8),
      kaleido: 0,
      complexity: clamp(0.3 + 5 * f.density, 0.3, 0.9),
      saturation: 1,
      contrast: 1,
      exposure: 1,
    },
    reasoning: rule.reasoning,
    source: 'heuristic',
  };
}
