// What the visual benches share: the median of timed samples, and the sizes an effect is timed at.
export const median = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

/** Each effect at a small and a full-HD size, with the frames drawn per sample. */
export const EFFECT_SIZES = [
  { w: 640, h: 360, frames: 4 },
  { w: 1920, h: 1080, frames: 1 },
] as const;
