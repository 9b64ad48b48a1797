// Background removal for opaque PNG files shot on a plain background: when the four corners
// agree on one colour, pixels near that colour fade to transparent.

const CORNER_SPREAD = 32; // RGB distance, 0..255 units, within which every corner must lie
const KEEP_BELOW = 22; // distance from the background that stays fully transparent
const RAMP = 64; // distance over which alpha rises to opaque

export const isPng = (file: { type: string; name: string }) =>
  file.type === 'image/png' || file.name.toLowerCase().endsWith('.png');

/**
 * Works on RGBA bytes in place. Returns false (and leaves them alone) when the picture already
 * has transparency (any alpha below 250) or its corners are not one colour.
 */
export function removeUniformBackground(px: Uint8ClampedArray | Uint8Array, width: number, height: number): boolean {
  if (width < 1 || height < 1) return false;
  for (let i = 3; i < px.length; i += 4) if (px[i] < 250) return false;
  const corners = [0, width - 1, (height - 1) * width, height * width - 1].map((p) => [
    px[p * 4],
    px[p * 4 + 1],
    px[p * 4 + 2],
  ]);
  const mean = [0, 1, 2].map((c) => corners.reduce((s, k) => s + k[c], 0) / 4);
  const dist = (r: number, g: number, b: number) => Math.hypot(r - mean[0], g - mean[1], b - mean[2]);
  if (!corners.every((k) => dist(k[0], k[1], k[2]) <= CORNER_SPREAD)) return false;
  for (let i = 0; i < px.length; i += 4) {
    const t = (dist(px[i], px[i + 1], px[i + 2]) - KEEP_BELOW) / RAMP;
    px[i + 3] = Math.round(255 * Math.min(1, Math.max(0, t)));
  }
  return true;
}

/**
 * Runs the removal on a loaded image; resolves to a new PNG blob, or null when the picture is
 * used as it is.
 */
export async function pngWithoutBackground(img: HTMLImageElement): Promise<Blob | null> {
  const w = img.naturalWidth;
  const h = img.naturalHeight;
  if (!w || !h) return null;
  const canvas = document.createElement('canvas');
  canvas.width = w;
  canvas.height = h;
  const g = canvas.getContext('2d', { willReadFrequently: true });
  if (!g) return null;
  g.drawImage(img, 0, 0);
  const data = g.getImageData(0, 0, w, h);
  if (!removeUniformBackground(data.data, w, h)) return null;
  g.putImageData(data, 0, 0);
  return new Promise((ok) => canvas.toBlob((b) => ok(b), 'image/png'));
}
