// Which parts of a track the features are measured on: a track up to FULL_SECONDS long is cut
// into its eight eighths; a longer one (an hour-long mix) is read as eight windows of
// WINDOW_SECONDS, one in the middle of each eighth, so memory and time stay bounded.
export const FULL_SECONDS = 360;
export const WINDOW_SECONDS = 30;

// [start, length) of each part, in the unit of `total` (frames or bytes), for a track of
// `seconds`.
export function parts(total: number, seconds: number): [number, number][] {
  const eighth = Math.floor(total / 8);
  if (!(seconds > FULL_SECONDS)) return Array.from({ length: 8 }, (_, k) => [k * eighth, eighth]);
  const window = Math.floor((total * WINDOW_SECONDS) / seconds);
  return Array.from({ length: 8 }, (_, k) => [Math.max(0, Math.floor(k * eighth + eighth / 2 - window / 2)), window]);
}
