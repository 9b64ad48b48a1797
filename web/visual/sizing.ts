// Output resolution: the height choices and the drawing-buffer size rule.

export interface RenderResOption {
  id: 'auto' | '1080' | '1440' | '2160';
  label: string;
  hint: string;
}

export const RENDER_RES_OPTIONS: readonly RenderResOption[] = [
  { id: 'auto', label: 'Auto', hint: 'Acompanha a janela (leve, qualidade da tela)' },
  { id: '1080', label: 'Full HD', hint: '1080 linhas — padrão seguro pra show' },
  { id: '1440', label: '2.5K', hint: '1440 linhas — mais nitidez, custo médio' },
  { id: '2160', label: '4K', hint: '2160 linhas — máximo; exige GPU folgada' },
];

export const RENDER_RES_HEIGHT: Readonly<Record<string, number | null>> = {
  auto: null,
  1080: 1080,
  1440: 1440,
  2160: 2160,
};

export const RENDER_RES_IDS: readonly string[] = RENDER_RES_OPTIONS.map((o) => o.id);

/** Height for the renderer: a number, or null for "auto" (and for unknown ids). */
export function renderHeightFor(id: string): number | null {
  // own members only: "constructor" or "__proto__" would read Object's and size the canvas NaN
  return Object.prototype.hasOwnProperty.call(RENDER_RES_HEIGHT, id) ? RENDER_RES_HEIGHT[id] : null;
}

export const MAX_OUTPUT_SIDE = 4096;

export interface SizeInput {
  clientWidth: number;
  clientHeight: number;
  devicePixelRatio: number | undefined;
  maxTextureSize: number;
  /** Fixed output height, or null to follow the canvas. */
  height: number | null;
}

export function computeRenderSize(s: SizeInput): { width: number; height: number } {
  const dpr = Math.min(s.devicePixelRatio || 1, 2);
  const limit = Math.max(2, Math.min(s.maxTextureSize, MAX_OUTPUT_SIDE));
  const cw = s.clientWidth || 16;
  const ch = s.clientHeight || 9;
  if (s.height !== null) {
    const w = Math.round((cw / ch) * s.height);
    const h = s.height;
    const scale = Math.min(1, limit / Math.max(w, h));
    return { width: Math.max(2, Math.floor(w * scale)), height: Math.max(2, Math.floor(h * scale)) };
  }
  // Auto follows the canvas at up to twice its CSS size; the side cap holds here too, so a
  // very wide window on a dense display never asks for a buffer the device cannot make.
  const w = Math.floor(cw * dpr);
  const h = Math.floor(ch * dpr);
  const scale = Math.min(1, limit / Math.max(w, h));
  return { width: Math.max(2, Math.floor(w * scale)), height: Math.max(2, Math.floor(h * scale)) };
}
