// Animated GIF frames for a media layer. An image element that is not on screen stops
// advancing its frames, so the frames are decoded here and advanced by each frame's own
// duration. Decoding is lazy: at most the shown frame and the next one are held, and a
// frame is released as soon as it is replaced. The browser's ImageDecoder does the work
// where the page has it (secure contexts); omggif decodes elsewhere.
import { GifReader } from 'omggif';

/** A frame's delay below 20 ms is shown for 100 ms, as browsers do. */
export function frameDurationMs(ms: number | null | undefined): number {
  return typeof ms === 'number' && ms >= 20 ? ms : 100;
}

export interface GifPlayer {
  readonly width: number;
  readonly height: number;
  readonly frameCount: number;
  /** Advances the clock to `nowMs`; true when the shown frame changed (or is the first). */
  tick(nowMs: number): boolean;
  /** Uploads the shown frame into the texture bound to TEXTURE_2D. */
  upload(gl: WebGLRenderingContext): void;
  dispose(): void;
}

// ---- shared clock --------------------------------------------------------------------------

/** Frame clock: holds a frame for its duration, waits (without piling up time) for a late frame. */
abstract class FrameClock implements GifPlayer {
  abstract readonly width: number;
  abstract readonly height: number;
  abstract readonly frameCount: number;
  private last: number | null = null;
  private elapsed = 0;
  private fresh = true;
  protected disposed = false;

  protected abstract shownDuration(): number;
  /** Moves to the next frame if it is decoded; false when it is not ready yet. */
  protected abstract advance(): boolean;
  abstract upload(gl: WebGLRenderingContext): void;
  abstract dispose(): void;

  tick(nowMs: number): boolean {
    if (this.disposed) return false;
    const dt = this.last === null ? 0 : Math.min(1000, Math.max(0, nowMs - this.last));
    this.last = nowMs;
    this.elapsed += dt;
    let changed = this.fresh;
    this.fresh = false;
    if (this.frameCount < 2) return changed;
    // at most one step per call keeps a stalled page from racing through frames afterwards
    const d = this.shownDuration();
    if (this.elapsed >= d) {
      if (this.advance()) {
        this.elapsed = Math.min(this.elapsed - d, d);
        changed = true;
      } else this.elapsed = d;
    }
    return changed;
  }
}

// ---- the browser's decoder -----------------------------------------------------------------

interface DecodedFrame {
  image: VideoFrame;
}
interface ImageDecoderLike {
  tracks: { ready: Promise<void>; selectedTrack: { frameCount: number } | null };
  completed: Promise<void>;
  decode(options: { frameIndex: number }): Promise<DecodedFrame>;
  close(): void;
}
type ImageDecoderCtor = new (init: {
  data: ArrayBuffer | ReadableStream<Uint8Array>;
  type: string;
}) => ImageDecoderLike;

function imageDecoderCtor(): ImageDecoderCtor | null {
  const ctor = (globalThis as { ImageDecoder?: ImageDecoderCtor & { isTypeSupported?: unknown } }).ImageDecoder;
  return typeof ctor === 'function' ? ctor : null;
}

class DecoderPlayer extends FrameClock {
  private shown: VideoFrame;
  private next: VideoFrame | null = null;
  private index = 0;
  private pending = false;

  constructor(
    private readonly decoder: ImageDecoderLike,
    first: VideoFrame,
    readonly frameCount: number,
  ) {
    super();
    this.shown = first;
    this.prefetch();
  }

  get width(): number {
    return this.shown.displayWidth;
  }
  get height(): number {
    return this.shown.displayHeight;
  }

  protected shownDuration(): number {
    return frameDurationMs(this.shown.duration === null ? null : this.shown.duration / 1000);
  }

  private prefetch(): void {
    if (this.pending || this.next || this.frameCount < 2 || this.disposed) return;
    this.pending = true;
    const i = (this.index + 1) % this.frameCount;
    this.decoder.decode({ frameIndex: i }).then(
      (r) => {
        this.pending = false;
        if (this.disposed) r.image.close();
        else this.next = r.image;
      },
      () => {
        this.pending = false; // a broken frame leaves the picture on the last good one
      },
    );
  }

  protected advance(): boolean {
    if (!this.next) return false;
    this.shown.close();
    this.shown = this.next;
    this.next = null;
    this.index = (this.index + 1) % this.frameCount;
    this.prefetch();
    return true;
  }

  upload(gl: WebGLRenderingContext): void {
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, this.shown as unknown as TexImageSource);
  }

  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    this.shown.close();
    this.next?.close();
    this.next = null;
    this.decoder.close();
  }
}

// ---- the library decoder -------------------------------------------------------------------

class LibraryPlayer extends FrameClock {
  readonly width: number;
  readonly height: number;
  readonly frameCount: number;
  /** The picture being built: frames are drawn onto it in order, as the format composes them. */
  private readonly canvas: Uint8Array;
  private saved: Uint8Array | null = null;
  private index = 0;

  constructor(private readonly reader: GifReader) {
    super();
    this.width = reader.width;
    this.height = reader.height;
    this.frameCount = reader.numFrames();
    this.canvas = new Uint8Array(this.width * this.height * 4);
    this.draw(0);
  }

  protected shownDuration(): number {
    return frameDurationMs(this.reader.frameInfo(this.index).delay * 10);
  }

  private draw(i: number): void {
    if (i === 0) this.canvas.fill(0);
    const info = this.reader.frameInfo(i);
    this.saved = info.disposal === 3 ? this.canvas.slice() : null;
    this.reader.decodeAndBlitFrameRGBA(i, this.canvas);
  }

  protected advance(): boolean {
    // undo the shown frame as its disposal asks, then draw the next one
    const info = this.reader.frameInfo(this.index);
    if (info.disposal === 2) {
      for (let y = info.y; y < Math.min(this.height, info.y + info.height); y++)
        this.canvas.fill(
          0,
          (y * this.width + info.x) * 4,
          (y * this.width + Math.min(this.width, info.x + info.width)) * 4,
        );
    } else if (info.disposal === 3 && this.saved) this.canvas.set(this.saved);
    this.index = (this.index + 1) % this.frameCount;
    this.draw(this.index);
    return true;
  }

  upload(gl: WebGLRenderingContext): void {
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, this.width, this.height, 0, gl.RGBA, gl.UNSIGNED_BYTE, this.canvas);
  }

  dispose(): void {
    this.disposed = true;
    this.saved = null;
  }
}

// ---- opening -------------------------------------------------------------------------------

/** Which decoder new players use; the library one can be chosen to check it where both exist. */
export const gifDecoding = { preferBrowser: true };

/** Opens the GIF at `url` (an object URL); rejects when it cannot be read or decoded. */
export async function openGif(url: string, useBrowserDecoder = gifDecoding.preferBrowser): Promise<GifPlayer> {
  const bytes = await (await fetch(url)).arrayBuffer();
  const Decoder = useBrowserDecoder ? imageDecoderCtor() : null;
  if (Decoder) {
    const decoder = new Decoder({ data: bytes, type: 'image/gif' });
    try {
      await decoder.tracks.ready;
      const count = Math.max(1, decoder.tracks.selectedTrack?.frameCount ?? 1);
      const first = await decoder.decode({ frameIndex: 0 });
      return new DecoderPlayer(decoder, first.image, count);
    } catch (e) {
      decoder.close();
      throw e;
    }
  }
  return new LibraryPlayer(new GifReader(new Uint8Array(bytes)));
}
