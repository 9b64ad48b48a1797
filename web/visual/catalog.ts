// The effect catalogue: 28 effects in their fixed order (number keys, MIDI next/previous and
// the default effect of new layers all follow this order). Each effect's program lives in
// ./effects/<id>.glsl: its declarations, `vec3 effect(vec2 uv)` with its own local clock
// t = uTime × uSpeed × factor, and its `main` (entry point, bass boost, colorGrade).

export interface PresetEntry {
  id: string;
  name: string;
  description: string;
  icon: string;
  /** Tile background stops: from, via, to (names on the theme's colour scale). */
  gradient: [string, string, string];
}

export const PRESETS: readonly PresetEntry[] = [
  {
    id: 'waves',
    name: 'Ondas',
    description: 'Interferência de ondas sinoidais fluidas',
    icon: '〰️',
    gradient: ['cyan-400', 'blue-500', 'purple-600'],
  },
  {
    id: 'fractal',
    name: 'Fractal',
    description: 'Julia set animado em zoom infinito',
    icon: '🌀',
    gradient: ['fuchsia-500', 'pink-500', 'orange-400'],
  },
  {
    id: 'glitch',
    name: 'Glitch',
    description: 'Distorção digital e ruído cromático',
    icon: '⚡',
    gradient: ['lime-400', 'emerald-500', 'teal-600'],
  },
  {
    id: 'neon-liquid',
    name: 'Neon Líquido',
    description: 'Fluido metaballs com brilho neon',
    icon: '💧',
    gradient: ['pink-500', 'rose-500', 'red-500'],
  },
  {
    id: 'sacred-geometry',
    name: 'Geometria Sagrada',
    description: 'Kaleidoscópio simétrico psicodélico',
    icon: '🔮',
    gradient: ['amber-400', 'violet-500', 'indigo-600'],
  },
  {
    id: 'particles',
    name: 'Partículas',
    description: 'Campo de partículas reativo ao som',
    icon: '✨',
    gradient: ['sky-400', 'indigo-500', 'fuchsia-600'],
  },
  {
    id: 'cyber-tunnel',
    name: 'Cyber Túnel',
    description: 'Túnel infinito com facetas e flashes neon',
    icon: '🌀',
    gradient: ['cyan-300', 'fuchsia-500', 'violet-700'],
  },
  {
    id: 'fractal-cathedral',
    name: 'Catedral Fractal',
    description: 'Geometria mística com simetria caleidoscópica',
    icon: '⛪',
    gradient: ['amber-300', 'purple-500', 'indigo-800'],
  },
  {
    id: 'laser-grid',
    name: 'Grade Laser',
    description: 'Horizonte synthwave com feixes e pulsos',
    icon: '🌅',
    gradient: ['fuchsia-400', 'pink-500', 'cyan-400'],
  },
  {
    id: 'glitch-dna',
    name: 'DNA Glitch',
    description: 'Hélice dupla com rupturas rítmicas digitais',
    icon: '🧬',
    gradient: ['lime-300', 'emerald-400', 'cyan-500'],
  },
  {
    id: 'solar-eclipse',
    name: 'Eclipse Solar',
    description: 'Corona, ondas de choque e flashes de drop',
    icon: '🌑',
    gradient: ['amber-200', 'orange-500', 'fuchsia-800'],
  },
  {
    id: 'kaleidoscope',
    name: 'Caleidoscópio',
    description: 'Mandala psicodélica com simetria controlável',
    icon: '🔁',
    gradient: ['fuchsia-400', 'violet-500', 'cyan-400'],
  },
  {
    id: 'hyperspace',
    name: 'Hiperespaço',
    description: 'Túnel 3D orgânico raymarched deformando com o som',
    icon: '🌌',
    gradient: ['cyan-300', 'violet-500', 'fuchsia-600'],
  },
  {
    id: 'acid-tunnel',
    name: 'Túnel Ácido',
    description: 'Wormhole poliedro torsionado e psicodélico',
    icon: '🐍',
    gradient: ['lime-300', 'emerald-500', 'purple-600'],
  },
  {
    id: 'liquid-3d',
    name: 'Líquido 3D',
    description: 'Superfície orgânica que respira e funde no som',
    icon: '🫧',
    gradient: ['teal-300', 'cyan-500', 'indigo-600'],
  },
  {
    id: 'plasma-storm',
    name: 'Tempestade de Plasma',
    description: 'Raios e nuvens volumétricas pra clímax ao vivo',
    icon: '⚡',
    gradient: ['yellow-300', 'pink-500', 'violet-700'],
  },
  {
    id: 'coral-turing',
    name: 'Coral Vivo',
    description: 'Colônia de coral que cresce na tela, com manchas de um lado e labirinto do outro',
    icon: '🪸',
    gradient: ['emerald-400', 'teal-500', 'fuchsia-600'],
  },
  {
    id: 'cordilheira',
    name: 'Cordilheira',
    description: 'Sobrevoo de uma serra fractal com sol no horizonte e perspectiva aérea',
    icon: '🏔️',
    gradient: ['orange-300', 'rose-500', 'indigo-800'],
  },
  {
    id: 'caustica-agua',
    name: 'Cáustica',
    description: 'A rede de luz da piscina, saída do jacobiano da superfície, com o ladrilho tremendo embaixo',
    icon: '💦',
    gradient: ['cyan-200', 'sky-500', 'blue-900'],
  },
  {
    id: 'analisador-espectro',
    name: 'Analisador de Espectro',
    description: 'Rack de colunas de LED do tamanho do telão, com marcador de pico caindo e reflexo no chão',
    icon: '🎚️',
    gradient: ['green-400', 'yellow-400', 'red-600'],
  },
  {
    id: 'moire-interferencia',
    name: 'Moiré',
    description: 'Duas grades de linhas finas girando uma sobre a outra; a franja larga é interferência de verdade',
    icon: '🕸️',
    gradient: ['slate-200', 'cyan-400', 'indigo-700'],
  },
  {
    id: 'enxame-cromado',
    name: 'Enxame Cromado',
    description: 'Corpos de metal polido que orbitam, se fundem e refletem um estúdio invisível',
    icon: '⚙️',
    gradient: ['slate-200', 'fuchsia-500', 'cyan-600'],
  },
  {
    id: 'micelio-neural',
    name: 'Micélio Neural',
    description: 'Rede de filamentos que se ramifica no escuro, com pulsos de luz correndo por dentro',
    icon: '🍄',
    gradient: ['violet-600', 'fuchsia-500', 'cyan-400'],
  },
  {
    id: 'cristal-facetado',
    name: 'Cristal',
    description: 'Vitral facetado com chumbo escuro, aresta acesa e o fundo quebrado por refração colorida',
    icon: '💎',
    gradient: ['teal-300', 'violet-500', 'rose-500'],
  },
  {
    id: 'tinta-agua',
    name: 'Tinta na Água',
    description: 'Gotas de tinta caindo na água, esticadas e enroladas por vórtices lentos',
    icon: '🫧',
    gradient: ['indigo-500', 'cyan-400', 'rose-500'],
  },
  {
    id: 'osciloscopio',
    name: 'Osciloscópio',
    description: 'Traço de fósforo varrendo o tubo, com as varreduras antigas queimadas atrás até apagarem',
    icon: '📈',
    gradient: ['lime-300', 'green-500', 'emerald-900'],
  },
  {
    id: 'nave-infinita',
    name: 'Nave Infinita',
    description: 'Catedral sem fim percorrida por dentro, com feixes de luz atravessando a poeira',
    icon: '⛪',
    gradient: ['amber-200', 'violet-600', 'slate-900'],
  },
  {
    id: 'sinal-perdido',
    name: 'Sinal Perdido',
    description: 'Carta de teste de TV rolando fora de sync, com rasgo de linha, croma desalinhado e chuvisco',
    icon: '📺',
    gradient: ['slate-200', 'cyan-400', 'fuchsia-600'],
  },
];

export const DEFAULT_PRESET = 'fractal';

/** Folder of the effect thumbnails: MINIATURAS + "/" + id + ".webp". */
export const MINIATURAS = '/efeitos';

export function thumbnailUrl(id: string): string {
  return `${MINIATURAS}/${id}.webp`;
}

const PRESET_IDS = new Set(PRESETS.map((p) => p.id));

export function isPresetId(id: unknown): id is string {
  return typeof id === 'string' && PRESET_IDS.has(id);
}

export function presetById(id: string): PresetEntry | undefined {
  return PRESETS.find((p) => p.id === id);
}

/** Tile colours (the common utility colour scale) for the names used by the catalogue. */
export const TILE_COLORS: Readonly<Record<string, string>> = {
  'cyan-200': '#a5f3fc',
  'cyan-300': '#67e8f9',
  'cyan-400': '#22d3ee',
  'cyan-500': '#06b6d4',
  'cyan-600': '#0891b2',
  'blue-500': '#3b82f6',
  'blue-900': '#1e3a8a',
  'purple-500': '#a855f7',
  'purple-600': '#9333ea',
  'fuchsia-400': '#e879f9',
  'fuchsia-500': '#d946ef',
  'fuchsia-600': '#c026d3',
  'fuchsia-800': '#86198f',
  'pink-500': '#ec4899',
  'rose-500': '#f43f5e',
  'red-500': '#ef4444',
  'red-600': '#dc2626',
  'orange-300': '#fdba74',
  'orange-400': '#fb923c',
  'orange-500': '#f97316',
  'lime-300': '#bef264',
  'lime-400': '#a3e635',
  'emerald-400': '#34d399',
  'emerald-500': '#10b981',
  'emerald-900': '#064e3b',
  'teal-300': '#5eead4',
  'teal-500': '#14b8a6',
  'teal-600': '#0d9488',
  'amber-200': '#fde68a',
  'amber-300': '#fcd34d',
  'amber-400': '#fbbf24',
  'violet-500': '#8b5cf6',
  'violet-600': '#7c3aed',
  'violet-700': '#6d28d9',
  'indigo-500': '#6366f1',
  'indigo-600': '#4f46e5',
  'indigo-700': '#4338ca',
  'indigo-800': '#3730a3',
  'sky-400': '#38bdf8',
  'sky-500': '#0ea5e9',
  'yellow-300': '#fde047',
  'yellow-400': '#facc15',
  'green-400': '#4ade80',
  'green-500': '#22c55e',
  'slate-200': '#e2e8f0',
  'slate-900': '#0f172a',
};

export function tileGradient(entry: PresetEntry): string {
  const [a, b, c] = entry.gradient.map((n) => TILE_COLORS[n] ?? '#444');
  return `linear-gradient(135deg, ${a}, ${b}, ${c})`;
}

/** The name the operator reads for an effect id; an unknown id with its dashes as spaces. */
export function presetName(id: string): string {
  return PRESETS.find((p) => p.id === id)?.name ?? id.replace(/-/g, ' ');
}
