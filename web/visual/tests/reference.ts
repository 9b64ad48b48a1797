// An independent TypeScript model of the shared shader functions, written from their
// definitions (not from the GLSL), used to check the GPU's pixels. Float32 rounding is
// modelled with Math.fround where the result is sensitive to it (hashes).
export type V3 = [number, number, number];
const f = Math.fround;
const fract = (x: number) => x - Math.floor(x);
const mix3 = (a: V3, b: V3, w: number): V3 => [
  a[0] + (b[0] - a[0]) * w,
  a[1] + (b[1] - a[1]) * w,
  a[2] + (b[2] - a[2]) * w,
];
const TAU = 6.2831;

const cosPal = (t: number, scale: number, phase: V3, add: V3): V3 =>
  [0, 1, 2].map((i) => 0.5 + 0.5 * Math.cos(TAU * (scale * t + phase[i]) + add[i])) as V3;

const RAMPS: Record<number, V3[]> = {
  1: [
    [0, 0, 0],
    [0.48, 0, 0],
    [1, 0.27, 0],
    [1, 0.84, 0],
    [1, 1, 1],
  ],
  2: [
    [0, 0.1, 0.2],
    [0, 0.4, 0.8],
    [0, 0.8, 1],
    [0.68, 0.96, 1],
    [1, 1, 1],
  ],
  5: [
    [0.05, 0, 0.15],
    [0.6, 0, 0.8],
    [1, 0, 0.85],
    [0, 0.9, 1],
    [1, 0.95, 1],
  ],
  7: [
    [0.1, 0, 0.3],
    [0.3, 0, 0.7],
    [0.9, 0.1, 0.3],
    [1, 0.75, 0],
    [1, 1, 1],
  ],
  8: [
    [0, 0.05, 0],
    [0, 0.3, 0.05],
    [0.4, 0.9, 0],
    [0.9, 1, 0.2],
    [1, 1, 1],
  ],
  9: [
    [0.1, 0, 0.2],
    [0.8, 0.1, 0.3],
    [1, 0.4, 0.1],
    [1, 0.8, 0.3],
    [1, 0.95, 0.85],
  ],
  10: [
    [0, 0.08, 0.15],
    [0.1, 0.35, 0.6],
    [0.5, 0.8, 1],
    [0.85, 0.95, 1],
    [1, 1, 1],
  ],
};

export function palette(t: number, mode: number, hue: number): V3 {
  t = fract(t + hue);
  switch (mode) {
    case 0:
      return cosPal(t, 1, [0, 0.33, 0.67], [0, 0, 0]);
    case 3:
      return cosPal(t, 1.3, [0, 0.2, 0.5], [0, 0.6, 1]);
    case 6:
      return cosPal(t, 1, [0.9, 0.55, 0.15], [0, 0, 0]);
  }
  const stops = RAMPS[mode];
  if (!stops) {
    const g = 0.5 + 0.5 * Math.cos(TAU * t);
    return [g, g, g];
  }
  const q = Math.min(3, Math.floor(t * 4));
  return mix3(stops[q], stops[q + 1], 4 * (t - q * 0.25));
}

export function colorGrade(c: V3, saturation: number, contrast: number, exposure: number): V3 {
  const luma = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
  return c.map((v) => {
    let x = luma + (v - luma) * saturation;
    x = (x - 0.5) * contrast + 0.5;
    x = Math.min(1, Math.max(0, x));
    return exposure === 1 ? x : 1 - Math.pow(1 - x, exposure);
  }) as V3;
}

export function kaleidoFold(x: number, y: number, segs: number): [number, number] {
  if (!(segs > 1.5)) return [x, y];
  const slice = 6.28318 / segs;
  let a = Math.atan2(y, x);
  a = a - slice * Math.floor(a / slice);
  a = Math.abs(a - slice / 2);
  const r = Math.hypot(x, y);
  return [Math.cos(a) * r, Math.sin(a) * r];
}

export function hash21(x: number, y: number): number {
  let px = f(fract(f(f(x) * f(123.34))));
  let py = f(fract(f(f(y) * f(345.45))));
  const d = f(f(px * f(px + f(34.345))) + f(py * f(py + f(34.345))));
  px = f(px + d);
  py = f(py + d);
  return fract(f(px * py));
}

export function vnoise(x: number, y: number): number {
  const ix = Math.floor(x);
  const iy = Math.floor(y);
  const fx = x - ix;
  const fy = y - iy;
  const ux = fx * fx * (3 - 2 * fx);
  const uy = fy * fy * (3 - 2 * fy);
  const a = hash21(ix, iy);
  const b = hash21(ix + 1, iy);
  const c = hash21(ix, iy + 1);
  const d = hash21(ix + 1, iy + 1);
  const lo = a + (b - a) * ux;
  const hi = c + (d - c) * ux;
  return lo + (hi - lo) * uy;
}

export function fbm(x: number, y: number): number {
  let v = 0;
  let amp = 0.5;
  for (let i = 0; i < 5; i++) {
    v += amp * vnoise(x, y);
    [x, y] = [1.6 * x - 1.2 * y, 1.2 * x + 1.6 * y];
    amp *= 0.5;
  }
  return v;
}

/** Byte the GPU writes for a channel value (round to nearest after clamping). */
export const toByte = (v: number) => Math.round(Math.min(1, Math.max(0, v)) * 255);

/** Blend of one channel: base is the composite so far, layer the layer's colour. */
export function blend(mode: number, b: number, l: number): number {
  switch (mode) {
    case 1:
      return b + l;
    case 2:
      return 1 - (1 - b) * (1 - l);
    case 3:
      return b * l;
    case 4:
      return b < 0.5 ? 2 * b * l : 1 - 2 * (1 - b) * (1 - l);
    case 5:
      return Math.abs(b - l);
    case 6:
      return l < 0.5 ? 2 * b * l : 1 - 2 * (1 - b) * (1 - l);
    case 7:
      return Math.max(b, l);
    case 8:
      return Math.min(b, l);
    default:
      return l;
  }
}
