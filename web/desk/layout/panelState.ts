// Which desk panels are open. The "live" panels start open, the rest closed; whatever the
// operator chose is remembered under "prismotron:paineis-abertos" and wins over the default.
import { create } from 'zustand';

export const PAINEIS_KEY = 'prismotron:paineis-abertos';

export const PAINEIS = [
  'audio',
  'visuais',
  'camadas',
  'rack',
  'controles',
  'legenda',
  'gravar',
  'midi',
  'shows',
  'comunidade',
] as const;
export type PainelId = (typeof PAINEIS)[number];

// the "before the show" and rarely used panels; the live ones (and the native panel) start open
const FECHADOS: ReadonlySet<string> = new Set(['controles', 'legenda', 'gravar', 'midi', 'shows', 'comunidade']);

export function abertoPorPadrao(id: string): boolean {
  return !FECHADOS.has(id);
}

/** The remembered map, keeping only boolean entries; anything that is not a plain object reads as nothing remembered. */
export function lerPaineisSalvos(raw: string | null): Record<string, boolean> {
  if (raw == null) return {};
  let value: unknown;
  try {
    value = JSON.parse(raw);
  } catch {
    return {};
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return {};
  const out: Record<string, boolean> = {};
  for (const [id, open] of Object.entries(value as Record<string, unknown>))
    if (typeof open === 'boolean') out[id] = open;
  return out;
}

function lerArmazenado(): Record<string, boolean> {
  try {
    return lerPaineisSalvos(localStorage.getItem(PAINEIS_KEY));
  } catch {
    return {};
  }
}

interface PaineisState {
  abertos: Record<string, boolean>;
  definir(id: string, aberto: boolean): void;
}

export const usePanels = create<PaineisState>()((set, get) => ({
  abertos: lerArmazenado(),
  definir: (id, aberto) => {
    if ((get().abertos[id] ?? abertoPorPadrao(id)) === aberto) return;
    const abertos = { ...get().abertos, [id]: aberto };
    set({ abertos });
    try {
      localStorage.setItem(PAINEIS_KEY, JSON.stringify(abertos));
    } catch {
      // private mode or full storage: the panel still opens, it just is not remembered
    }
  },
}));

export function usePanelOpen(id: string): boolean {
  return usePanels((s) => s.abertos[id] ?? abertoPorPadrao(id));
}

/** Props for a panel's <details>: its remembered open state, kept in step when the header is clicked. */
export function usePanelDetails(id: string): {
  open: boolean;
  onToggle: (e: { currentTarget: HTMLDetailsElement }) => void;
  'data-tour': string;
} {
  const open = usePanelOpen(id);
  return { open, onToggle: (e) => usePanels.getState().definir(id, e.currentTarget.open), 'data-tour': id };
}
