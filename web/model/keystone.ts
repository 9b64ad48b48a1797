// Projection mapping's data: the picture's four corners as the operator dragged them, in 0..1
// output units, and the checks that decide whether a stored or received value is usable.

export type Corner = [number, number];
/** Corners in 0..1 output units, x to the right and y downwards from the output's top-left. */
export interface KeystoneCorners {
  tl: Corner;
  tr: Corner;
  bl: Corner;
  br: Corner;
}
export const CORNER_NAMES = ['tl', 'tr', 'bl', 'br'] as const;
export type CornerName = (typeof CORNER_NAMES)[number];

export function fullFrameCorners(): KeystoneCorners {
  return { tl: [0, 0], tr: [1, 0], bl: [0, 1], br: [1, 1] };
}

const isCorner = (c: unknown): c is Corner =>
  Array.isArray(c) && c.length === 2 && c.every((n) => typeof n === 'number' && Number.isFinite(n));

/** The corners when `value` holds all four as pairs of finite numbers, else null. */
export function validKeystone(value: unknown): KeystoneCorners | null {
  if (!value || typeof value !== 'object') return null;
  const k = value as Record<string, unknown>;
  if (!CORNER_NAMES.every((n) => isCorner(k[n]))) return null;
  return { tl: [...(k.tl as Corner)], tr: [...(k.tr as Corner)], bl: [...(k.bl as Corner)], br: [...(k.br as Corner)] };
}

/** What a pass should map through: the corners while mapping is on and they exist, else null. */
export function activeKeystone(enabled: boolean, corners: KeystoneCorners | null): KeystoneCorners | null {
  return enabled && corners ? corners : null;
}
