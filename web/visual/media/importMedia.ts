// Importing an image, GIF or video file as a media layer. A file that cannot be read adds
// nothing and says so; object URLs and probe elements of refused or failed imports are
// released at once.
import { pngWithoutBackground, isPng } from './backgroundRemoval';

export const UNREADABLE = 'Não foi possível abrir este arquivo como imagem ou vídeo.';
export const NO_ROOM = 'Limite de 4 camadas: remova uma camada para adicionar a mídia.';

export interface MediaTarget {
  /** The store's `addMediaLayer`; the import checks afterwards whether the layer went in. */
  add(kind: 'image' | 'video', url: string, name: string, width: number, height: number, animated: boolean): void;
  /** Whether a layer with this source is in the list now. */
  has(url: string): boolean;
  /** Whether the list has room for one more layer. */
  room(): boolean;
}

function release(url: string): void {
  try {
    URL.revokeObjectURL(url);
  } catch {
    /* already released */
  }
}

function probeVideo(url: string): Promise<{ width: number; height: number } | null> {
  return new Promise((ok) => {
    const v = document.createElement('video');
    v.muted = true;
    v.preload = 'metadata';
    const done = (size: { width: number; height: number } | null) => {
      v.onloadedmetadata = v.onerror = null;
      v.removeAttribute('src');
      v.load();
      ok(size);
    };
    v.onloadedmetadata = () => done({ width: v.videoWidth || 16, height: v.videoHeight || 9 });
    v.onerror = () => done(null);
    v.src = url;
  });
}

function loadImage(url: string): Promise<HTMLImageElement | null> {
  return new Promise((ok) => {
    const img = new Image();
    img.onload = () => ok(img);
    img.onerror = () => ok(null);
    img.src = url;
  });
}

/** Resolves to null when the layer was added, or to the text to show. */
export async function importMediaFile(file: File, target: MediaTarget): Promise<string | null> {
  if (!target.room()) return NO_ROOM;
  let url = URL.createObjectURL(file);
  const offer = (kind: 'image' | 'video', w: number, h: number, animated: boolean): string | null => {
    target.add(kind, url, file.name, w, h, animated);
    if (target.has(url)) return null;
    release(url);
    return NO_ROOM;
  };

  if (file.type.startsWith('video/')) {
    const size = await probeVideo(url);
    if (!size) {
      release(url);
      return UNREADABLE;
    }
    return offer('video', size.width, size.height, false);
  }

  const img = await loadImage(url);
  if (!img) {
    release(url);
    return UNREADABLE;
  }
  const w = Math.max(1, img.naturalWidth);
  const h = Math.max(1, img.naturalHeight);
  if (file.type === 'image/gif') return offer('image', w, h, true);
  if (isPng(file)) {
    const cut = await pngWithoutBackground(img).catch(() => null);
    img.removeAttribute('src');
    if (cut) {
      release(url);
      url = URL.createObjectURL(cut);
    }
  }
  return offer('image', w, h, false);
}
