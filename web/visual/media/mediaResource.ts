// One media layer's playing element and texture: an image, an animated GIF, a looping video
// or the shared camera. Videos are uploaded only when they have a new frame.
import { cameraHolder } from './cameraHolder';
import { openGif, type GifPlayer } from './gifFrames';

export type MediaKind = 'image' | 'video' | 'camera';

/** A texture holding one transparent texel, filtered and wrapped so any size samples correctly. */
export function createMediaTexture(gl: WebGLRenderingContext): WebGLTexture {
  const texture = gl.createTexture();
  if (!texture) throw new Error('WebGL: failed to create media texture');
  gl.bindTexture(gl.TEXTURE_2D, texture);
  // WebGL 1 samples black from non-power-of-two textures unless they are linear and clamped
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
  return texture;
}

type FrameCallbackVideo = HTMLVideoElement & {
  requestVideoFrameCallback?: (cb: () => void) => number;
  cancelVideoFrameCallback?: (h: number) => void;
};

export class MediaResource {
  texture: WebGLTexture;
  ready = false;
  width = 0;
  height = 0;
  private uploadPending = false;
  private image: HTMLImageElement | null = null;
  private video: FrameCallbackVideo | null = null;
  private gif: GifPlayer | null = null;
  private lastVideoTime = -1;
  private frameHandle: number | null = null;
  private disposed = false;
  private readonly onVideoFrame = () => {
    this.uploadPending = true;
    this.frameHandle = this.video?.requestVideoFrameCallback?.(this.onVideoFrame) ?? null;
  };

  constructor(
    private readonly gl: WebGLRenderingContext,
    readonly kind: MediaKind,
    readonly url: string,
    readonly animated: boolean,
  ) {
    this.texture = createMediaTexture(gl);
    if (kind === 'image') {
      if (animated) this.openAnimated();
      else this.openImage();
    } else this.openVideo(kind === 'camera');
  }

  private openImage(): void {
    const img = new Image();
    img.crossOrigin = 'anonymous';
    img.onload = () => {
      if (this.disposed) return;
      this.width = img.naturalWidth;
      this.height = img.naturalHeight;
      this.ready = this.width > 0 && this.height > 0;
      this.uploadPending = this.ready;
    };
    img.src = this.url;
    this.image = img;
  }

  private openAnimated(): void {
    openGif(this.url).then(
      (player) => {
        if (this.disposed) return player.dispose();
        this.gif = player;
        this.width = player.width;
        this.height = player.height;
        this.ready = this.width > 0 && this.height > 0;
      },
      // not decodable as an animation: show it as a still picture
      () => !this.disposed && this.openImage(),
    );
  }

  private openVideo(camera: boolean): void {
    const v = document.createElement('video') as FrameCallbackVideo;
    v.muted = true;
    v.volume = 0;
    v.playsInline = true;
    v.setAttribute('playsinline', '');
    v.onloadeddata = () => {
      if (this.disposed) return;
      this.ready = v.videoWidth > 0 && v.videoHeight > 0;
      this.uploadPending = this.ready;
    };
    this.video = v;
    if (typeof v.requestVideoFrameCallback === 'function')
      this.frameHandle = v.requestVideoFrameCallback(this.onVideoFrame);
    if (camera) {
      v.autoplay = true;
      this.attachCamera();
    } else {
      v.crossOrigin = 'anonymous';
      v.loop = true;
      v.src = this.url;
      v.play()?.catch(() => {});
    }
  }

  private attachCamera(): void {
    const v = this.video!;
    v.srcObject = cameraHolder.stream;
    this.ready = false;
    if (cameraHolder.stream) v.play()?.catch(() => {});
  }

  /** Camera only: re-points the video at the shared stream when it shows another one. */
  reattachCamera(): void {
    if (this.kind === 'camera' && this.video && this.video.srcObject !== cameraHolder.stream) this.attachCamera();
  }

  /** After a lost context came back: a new texture, filled again from the element on the next frame. */
  restore(): void {
    if (this.disposed) return;
    this.texture = createMediaTexture(this.gl);
    this.uploadPending = this.ready;
    this.lastVideoTime = -1;
  }

  /** Brings the texture up to date for a frame at `nowMs`; false while there is no picture. */
  update(nowMs: number): boolean {
    if (!this.ready || this.disposed) return false;
    const gl = this.gl;
    if (this.gif) {
      if (this.gif.tick(nowMs) || this.uploadPending) {
        gl.bindTexture(gl.TEXTURE_2D, this.texture);
        this.gif.upload(gl);
        this.uploadPending = false;
      }
      return true;
    }
    const v = this.video;
    if (v) {
      // a video whose size reads 0 has no picture to fit
      if (v.readyState < 2 || v.videoWidth === 0 || v.videoHeight === 0) return this.width > 0;
      if (this.frameHandle === null && v.currentTime !== this.lastVideoTime) this.uploadPending = true;
      this.lastVideoTime = v.currentTime;
      if (!this.uploadPending) return true;
      this.width = v.videoWidth;
      this.height = v.videoHeight;
      gl.bindTexture(gl.TEXTURE_2D, this.texture);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, v);
      this.uploadPending = false;
      return true;
    }
    if (this.uploadPending && this.image) {
      gl.bindTexture(gl.TEXTURE_2D, this.texture);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, this.image);
      this.uploadPending = false;
    }
    return true;
  }

  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    this.gl.deleteTexture(this.texture);
    this.gif?.dispose();
    this.gif = null;
    if (this.image) {
      this.image.onload = null;
      this.image.removeAttribute('src');
      this.image = null;
    }
    const v = this.video;
    if (v) {
      if (this.frameHandle !== null) v.cancelVideoFrameCallback?.(this.frameHandle);
      v.onloadeddata = null;
      v.pause();
      if (this.kind === 'camera') v.srcObject = null;
      else {
        v.removeAttribute('src');
        v.load();
      }
      this.video = null;
    }
  }
}
