// The analog rack behind the composite: the smoothed copy of the rack record, and the chain of
// passes that takes the composite to the screen. Stages that are off in the smoothed state are
// skipped, so a rack that is off costs one plain copy.
import { defaultAnalogRack, type AnalogRack } from '../analogRack';
import type { RenderTarget } from '../VisualEngine';
import type { AudioFrame } from '../uniforms';
import { SmoothedRack, type GlidingKey } from './glide';
import { PostProgram, POST_SOURCES } from './passes';
import { COPY_FRAGMENT_SHADER } from '../compositor';

const MIXER_MODES = ['cut', 'crossfade', 'wipe-h', 'wipe-v', 'wipe-radial', 'luma', 'chroma'];
/** Hash inputs use the time wrapped to this many seconds, so float precision never runs out. */
export const HASH_PERIOD_S = 60;

export function mixerModeIndex(id: unknown): number {
  const i = MIXER_MODES.indexOf(String(id));
  return i < 0 ? 0 : i;
}

const num = (v: unknown, fallback = 0): number => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);
const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

export interface RackFrame {
  composite: RenderTarget;
  scratch: readonly [RenderTarget, RenderTarget];
  feedback: readonly [RenderTarget, RenderTarget];
  /** The camera layer's target when the camera has a picture, else null. */
  camera: WebGLTexture | null;
  audio: AudioFrame;
  /** Seconds since the renderer started. */
  time: number;
  width: number;
  height: number;
  /** Called before a pass draws into a target, so the renderer sizes it on first use. */
  prepare(t: RenderTarget): void;
}

export class RackChain {
  private readonly gl: WebGLRenderingContext;
  private readonly enhancer: PostProgram;
  private readonly mixer: PostProgram;
  private readonly feedback: PostProgram;
  private readonly dirty: PostProgram;
  private readonly crt: PostProgram;
  private readonly copy: PostProgram;
  private target: AnalogRack = defaultAnalogRack();
  /** The smoothed state the passes draw from; updated in place. */
  private readonly smooth: SmoothedRack;
  private received = false;
  /** Which feedback target was written last. */
  private feedbackLast = 0;
  private frame: RackFrame | null = null;

  constructor(gl: WebGLRenderingContext) {
    this.gl = gl;
    this.enhancer = new PostProgram(gl, POST_SOURCES.enhancer);
    this.mixer = new PostProgram(gl, POST_SOURCES.mixer);
    this.feedback = new PostProgram(gl, POST_SOURCES.feedback);
    this.dirty = new PostProgram(gl, POST_SOURCES.dirty);
    this.crt = new PostProgram(gl, POST_SOURCES.crt);
    this.copy = new PostProgram(gl, COPY_FRAGMENT_SHADER);
    // settled on the defaults: a fresh renderer shows the plain composite at once
    this.smooth = new SmoothedRack(this.target);
  }

  /** New target record. The first one is taken as settled (no fade-in from the defaults). */
  setConfig(rack: AnalogRack): void {
    this.target = rack;
    if (!this.received) {
      this.received = true;
      this.smooth.settle(rack);
    }
  }

  advance(dt: number): void {
    this.smooth.step(this.target, dt);
  }

  /** The whole smoothed record (allocates: for tests and inspection). */
  get current(): AnalogRack {
    return this.smooth.snapshot();
  }

  private n(key: GlidingKey): number {
    return this.smooth.n(key);
  }

  /** Whether the mixer is taking the camera as its second picture (the composite then leaves the camera out). */
  cameraThroughMixer(): boolean {
    const c = this.smooth.flags;
    return c.enabled && c.mixerEnabled && c.mixerSourceB === 'camera';
  }

  /** Whether the chain would only copy the composite to the screen (the rack is off). */
  get passesThrough(): boolean {
    return !this.smooth.flags.enabled;
  }

  /** The feedback targets' index written last (the one the loop reads next frame). */
  get feedbackIndex(): number {
    return this.feedbackLast;
  }

  /** Draws the chain ending on the screen (framebuffer null); returns the number of passes. */
  run(f: RackFrame): number {
    const gl = this.gl;
    const c = this.smooth.flags;
    let passes = 0;
    let src = f.composite.texture;
    this.frame = f;

    if (!c.enabled) {
      this.into(null);
      this.drawCopy(src);
      return 1;
    }
    const hashTime = f.time % HASH_PERIOD_S;

    if (c.enhancerEnabled) {
      const out = this.scratchFor(f, src);
      this.into(out);
      const p = this.enhancer;
      p.use();
      p.texture('uTex', 0, src);
      p.f('uBlack', this.n('blackLevel'));
      p.f('uWhite', this.n('whiteClip'));
      p.f('uGamma', this.n('gamma'));
      gl.uniform3f(p.u.uGain, this.n('rgbGainR'), this.n('rgbGainG'), this.n('rgbGainB'));
      p.f('uBrightness', this.n('brightness'));
      p.f('uPulse', (this.n('enhancerAudioPulse') * (f.audio.bass + f.audio.mid + f.audio.treble)) / 3);
      p.f('uInvert', c.enhancerInvert ? 1 : 0);
      gl.drawArrays(gl.TRIANGLES, 0, 6);
      src = out.texture;
      passes++;
    }

    if (c.mixerEnabled && c.mixerSourceB === 'camera') {
      const out = this.scratchFor(f, src);
      this.into(out);
      // without a camera picture B is the picture itself, so every mode passes it through
      const pos = clamp01(this.n('mixerPosition') + this.n('mixerAudioMod') * f.audio.volume);
      this.drawMixer(src, f.camera ?? src, mixerModeIndex(c.mixerMode), pos, this.n('mixerSoftness'));
      src = out.texture;
      passes++;
    }

    if (c.feedbackEnabled) {
      const prev = f.feedback[this.feedbackLast];
      if (c.feedbackFreeze) src = prev.texture;
      else {
        const dest = f.feedback[1 - this.feedbackLast];
        this.into(dest);
        const p = this.feedback;
        p.use();
        p.texture('uTex', 0, src);
        p.texture('uPrev', 1, prev.texture);
        gl.uniform2f(p.u.uResolution, f.width, f.height);
        p.f('uAmount', this.n('feedbackAmount'));
        p.f('uZoom', this.n('feedbackZoom'));
        p.f('uRotate', this.n('feedbackRotate'));
        gl.uniform2f(p.u.uOffset, this.n('feedbackX'), this.n('feedbackY'));
        p.f('uWarp', this.n('feedbackWarp'));
        p.f('uBlur', this.n('feedbackBlur'));
        p.f('uPosterize', this.n('feedbackPosterize'));
        p.f('uShift', this.n('feedbackColorShift'));
        gl.drawArrays(gl.TRIANGLES, 0, 6);
        this.feedbackLast = 1 - this.feedbackLast;
        src = dest.texture;
        passes++;
      }
    }

    if (c.dirtyEnabled) {
      const out = this.scratchFor(f, src);
      this.into(out);
      const p = this.dirty;
      p.use();
      p.texture('uTex', 0, src);
      gl.uniform2f(p.u.uResolution, f.width, f.height);
      p.f('uTime', f.time);
      p.f('uHashTime', hashTime);
      p.f('uAmount', this.n('dirtyAmount'));
      p.f('uSyncDrift', this.n('syncDrift'));
      p.f('uTear', this.n('horizontalTear'));
      p.f('uRoll', this.n('verticalRoll'));
      p.f('uJitter', this.n('lineJitter'));
      p.f('uBleed', 0.006 * this.n('colorBleed') + 0.002 * Math.abs(this.n('phaseOffset')));
      p.f('uTracking', this.n('trackingError'));
      gl.drawArrays(gl.TRIANGLES, 0, 6);
      src = out.texture;
      passes++;
    }

    const m = clamp01(this.n('mix'));
    const tube = c.crtEnabled && this.n('crtIntensity') > 0;
    if (m >= 0.999) {
      this.into(null);
      if (tube) this.drawCrt(src, f, hashTime);
      else this.drawCopy(src);
      return passes + 1;
    }
    if (tube) {
      const out = this.scratchFor(f, src);
      this.into(out);
      this.drawCrt(src, f, hashTime);
      src = out.texture;
      passes++;
    }
    this.into(null);
    this.drawMixer(f.composite.texture, src, 1, m, 0);
    return passes + 1;
  }

  private into(t: RenderTarget | null): void {
    if (t) this.frame?.prepare(t);
    this.gl.bindFramebuffer(this.gl.FRAMEBUFFER, t ? t.framebuffer : null);
  }

  /** The scratch target that `read` is not: a pass never writes the texture it reads. */
  private scratchFor(f: RackFrame, read: WebGLTexture): RenderTarget {
    return read === f.scratch[0].texture ? f.scratch[1] : f.scratch[0];
  }

  private drawCopy(src: WebGLTexture): void {
    this.copy.use();
    this.copy.texture('uTex', 0, src);
    this.gl.drawArrays(this.gl.TRIANGLES, 0, 6);
  }

  private drawMixer(a: WebGLTexture, b: WebGLTexture, mode: number, pos: number, soft: number): void {
    const p = this.mixer;
    p.use();
    p.texture('uA', 0, a);
    p.texture('uB', 1, b);
    p.f('uMode', mode);
    p.f('uPos', pos);
    p.f('uSoft', soft);
    this.gl.drawArrays(this.gl.TRIANGLES, 0, 6);
  }

  private drawCrt(src: WebGLTexture, f: RackFrame, hashTime: number): void {
    const c = this.smooth.flags;
    const p = this.crt;
    const on = c.crtEnabled;
    p.use();
    p.texture('uTex', 0, src);
    this.gl.uniform2f(p.u.uResolution, f.width, f.height);
    p.f('uTime', f.time);
    p.f('uHashTime', hashTime);
    p.f('uIntensity', this.n('crtIntensity'));
    p.f('uScanlines', this.n('scanlines'));
    p.f('uCurvature', on ? this.n('curvature') : 0);
    p.f('uVignette', on ? this.n('vignette') : 0);
    p.f('uLumaNoise', this.n('lumaNoise'));
    p.f('uChromaNoise', this.n('chromaNoise'));
    p.f('uAberration', this.n('chromaAberration'));
    p.f('uGhosting', this.n('ghosting'));
    p.f('uTapeJitter', on ? this.n('tapeJitter') : 0);
    p.f('uTrackingLines', this.n('trackingLines'));
    p.f('uDropout', this.n('dropout'));
    p.f('uPosterize', this.n('crtPosterize'));
    p.f('uColorMode', num(c.crtColorMode));
    p.f('uHalation', on ? this.n('halation') : 0);
    p.f('uChromaBleed', on ? this.n('chromaBleed') : 0);
    p.f('uScanlineCount', this.n('scanlineCount'));
    this.gl.drawArrays(this.gl.TRIANGLES, 0, 6);
  }

  dispose(): void {
    for (const p of [this.enhancer, this.mixer, this.feedback, this.dirty, this.crt, this.copy]) p.dispose();
  }
}
