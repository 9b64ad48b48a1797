// Test-only: media fixtures made in the page (pictures, GIFs, camera streams) and the media
// side of the real renderer and store.
import { GifWriter } from 'omggif';
import { useStore } from '../../../shared/store';
import { makeMediaLayer, type Layer } from '../../../model/layers';
import { installStream, releaseStream } from '../cameraHolder';
import { switchCameraOn } from '../../../wiring/pageCamera';
import { gifDecoding } from '../gifFrames';
import { importMediaFile } from '../importMedia';

type Rgb = [number, number, number];

/** A picture as PNG bytes: `fill` colours the whole of it, then each band paints its rows. */
async function pngBlob(
  w: number,
  h: number,
  fill: Rgb,
  rects: { x: number; y: number; w: number; h: number; rgb: Rgb; a?: number }[] = [],
): Promise<Blob> {
  const c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  const g = c.getContext('2d')!;
  g.fillStyle = `rgb(${fill.join(',')})`;
  g.fillRect(0, 0, w, h);
  for (const r of rects) {
    g.clearRect(r.x, r.y, r.w, r.h);
    g.fillStyle = `rgba(${r.rgb.join(',')},${r.a ?? 1})`;
    g.fillRect(r.x, r.y, r.w, r.h);
  }
  return new Promise((ok) => c.toBlob((b) => ok(b!), 'image/png'));
}

function gifBytes(w: number, h: number, colours: Rgb[], delayCs: number): Uint8Array<ArrayBuffer> {
  const buf = new Uint8Array(1024 + w * h * colours.length * 2);
  const palette = [...colours.map(([r, g, b]) => (r << 16) | (g << 8) | b)];
  while (palette.length < 2 || (palette.length & (palette.length - 1)) !== 0) palette.push(0);
  const gw = new GifWriter(buf, w, h, { palette, loop: 0 });
  colours.forEach((_, i) => gw.addFrame(0, 0, w, h, new Array(w * h).fill(i), { delay: delayCs }));
  return buf.slice(0, gw.end());
}

const engine = () => window.visualHarness.currentEngine();

/** Pixels of an object URL's picture (RGBA, top row first). */
async function urlPixels(url: string): Promise<{ w: number; h: number; data: number[] }> {
  const img = new Image();
  img.src = url;
  await img.decode();
  const c = document.createElement('canvas');
  c.width = img.naturalWidth;
  c.height = img.naturalHeight;
  const g = c.getContext('2d')!;
  g.drawImage(img, 0, 0);
  return { w: c.width, h: c.height, data: Array.from(g.getImageData(0, 0, c.width, c.height).data) };
}

/** Live textures of the current renderer's context, counted from the moment of the call. */
let textureBalance = 0;
function countTextures(): void {
  const gl = engine().gl as WebGLRenderingContext & { __counted?: boolean };
  textureBalance = 0;
  if (gl.__counted) return;
  gl.__counted = true;
  const create = gl.createTexture.bind(gl);
  const del = gl.deleteTexture.bind(gl);
  gl.createTexture = () => {
    textureBalance++;
    return create();
  };
  gl.deleteTexture = (t) => {
    if (t && gl.isTexture(t)) textureBalance--;
    del(t);
  };
}

const media = {
  async imageUrl(
    w: number,
    h: number,
    fill: Rgb,
    rects: { x: number; y: number; w: number; h: number; rgb: Rgb; a?: number }[] = [],
  ): Promise<string> {
    return URL.createObjectURL(await pngBlob(w, h, fill, rects));
  },
  gifUrl(w: number, h: number, colours: Rgb[], delayCs: number): string {
    return URL.createObjectURL(new Blob([gifBytes(w, h, colours, delayCs)], { type: 'image/gif' }));
  },
  imageLayer(url: string, w: number, h: number, fields: Partial<Layer> = {}, animated = false): Layer {
    return { ...makeMediaLayer('image', url, 'x', w, h, animated), ...fields };
  },
  preferBrowserGif(on: boolean): void {
    gifDecoding.preferBrowser = on;
  },
  /** Waits (up to 5 s) until every media resource of the renderer has its picture. */
  async settle(): Promise<boolean> {
    for (let i = 0; i < 100; i++) {
      if (engine().mediaReady) return true;
      await new Promise((r) => setTimeout(r, 50));
    }
    return false;
  },
  mediaCount: () => engine().mediaCount,
  countTextures,
  textureBalance: () => textureBalance,
  disposeEngine: () => engine().dispose(),
  /** A camera stream of one colour, installed as the page's camera. */
  installColourCamera(rgb: Rgb): void {
    const c = document.createElement('canvas');
    c.width = 32;
    c.height = 18;
    const g = c.getContext('2d')!;
    const paint = () => {
      g.fillStyle = `rgb(${rgb.join(',')})`;
      g.fillRect(0, 0, 32, 18);
    };
    paint();
    const stream = c.captureStream(30);
    // keep frames coming
    const timer = setInterval(paint, 30);
    stream.getVideoTracks()[0].addEventListener('ended', () => clearInterval(timer));
    installStream(stream, null, 'default');
  },
  dropCamera: () => releaseStream(),
  // ---- the store side --------------------------------------------------------------------
  resetStore(): void {
    const s = useStore.getState();
    s.setLayers([s.layers[0]]);
  },
  storeLayers: () =>
    useStore.getState().layers.map((l) => ({
      kind: l.kind,
      src: l.src ?? null,
      w: l.mediaW ?? null,
      h: l.mediaH ?? null,
      animated: l.animated ?? null,
    })),
  storeAdd(kind: 'shader' | 'camera'): void {
    if (kind === 'shader') useStore.getState().addLayer();
    else useStore.getState().addCameraLayer();
  },
  removeLast(): void {
    const s = useStore.getState();
    s.removeLayer(s.layers[s.layers.length - 1].id);
  },
  async importBytes(
    bytes: number[] | null,
    name: string,
    type: string,
    png?: {
      w: number;
      h: number;
      fill: Rgb;
      rects?: { x: number; y: number; w: number; h: number; rgb: Rgb; a?: number }[];
    },
  ): Promise<string | null> {
    const blob = png
      ? await pngBlob(png.w, png.h, png.fill, png.rects)
      : new Blob([new Uint8Array(bytes ?? [])], { type });
    const s = () => useStore.getState();
    return importMediaFile(new File([blob], name, { type }), {
      add: (...a) => s().addMediaLayer(...a),
      has: (url) => s().layers.some((l) => l.src === url),
      room: () => s().layers.length < 4,
    });
  },
  urlPixels,
  /** Whether an object URL still answers (a released one does not). */
  async urlAlive(url: string): Promise<boolean> {
    try {
      await (await fetch(url)).arrayBuffer();
      return true;
    } catch {
      return false;
    }
  },
  ligarCamera: () => switchCameraOn(),
};

declare global {
  interface Window {
    mediaHarness: typeof media;
  }
}
window.mediaHarness = media;
