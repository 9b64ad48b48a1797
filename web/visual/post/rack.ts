// The analog rack behind the composite: the smoothed copy of the rack record, and the chain of
// passes that takes the composite to the screen. Stages that are off in the smoothed state are
// skipped, so a rack that is off costs one plain copy.
import { defaultAnalogRack, type AnalogRack } from '../../model/analogRack';
import { MIXER_MODES } from '../../model/rackControls';
import type { RenderTarget } from '../gl/renderTarget';
import type { AudioFrame } from '../uniforms';
import { K, SmoothedRack, type FrameStep } from './glide';
import { PostProgram, POST_SOURCES } from './passes';
import { COPY_FRAGMENT_SHADER } from '../compositor';

/** Hash inputs use the time wrapped to this many seconds, so float precision never runs out. */
export const HASH_PERIOD_S = 60;

// Called every frame: a plain loop, where findIndex would make a closure each time.
export function mixerModeIndex(id: unknown): number {
  const wanted = String(id);
  for (let i = 0; i < MIXER_MODES.length; i++) if (MIXER_MODES[i][0] === wanted) return i;
  return 0;
}

const num = (v: unknown, fallback = 0): number => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);
const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

/** Each pass's float uniforms (its samplers are bound by name). */
const FLOATS = {
  enhancer: ['uBlack', 'uWhite', 'uGamma', 'uGain', 'uBrightness', 'uPulse', 'uInvert'],
  mixer: ['uMode', 'uPos', 'uSoft'],
  feedback: ['uResolution', 'uAmount', 'uZoom', 'uRotate', 'uOffset', 'uWarp', 'uBlur', 'uPosterize', 'uShift'],
  dirty: [
    'uResolution',
    'uTime',
    'uHashTime',
    'uAmount',
    'uSyncDrift',
    'uTear',
    'uRoll',
    'uJitter',
    'uBleed',
    'uTracking',
  ],
  crt: [
    'uResolution',
    'uTime',
    'uHashTime',
    'uIntensity',
    'uScanlines',
    'uCurvature',
    'uVignette',
    'uLumaNoise',
    'uChromaNoise',
    'uAberration',
    'uGhosting',
    'uTapeJitter',
    'uTrackingLines',
    'uDropout',
    'uPosterize',
    'uColorMode',
    'uHalation',
    'uChromaBleed',
    'uScanlineCount',
  ],
} as const;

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
  private readonly enhancer: PostProgram<(typeof FLOATS.enhancer)[number]>;
  private readonly mixer: PostProgram<(typeof FLOATS.mixer)[number]>;
  private readonly feedback: PostProgram<(typeof FLOATS.feedback)[number]>;
  private readonly dirty: PostProgram<(typeof FLOATS.dirty)[number]>;
  private readonly crt: PostProgram<(typeof FLOATS.crt)[number]>;
  private readonly copy: PostProgram;
  private target: AnalogRack = defaultAnalogRack();
  /** The smoothed state the passes draw from; updated in place. */
  private readonly smooth: SmoothedRack;
  private received = false;
  /** Which feedback target was written last. */
  private feedbackLast = 0;
  private frame: RackFrame | null = null;

  /** The smoothed numbers, indexed with `K`: the passes read them straight from here. */
  private readonly s: Float64Array;
  /** The frame's time wrapped for hash inputs. */
  private hashTime = 0;

  constructor(private readonly gl: WebGLRenderingContext) {
    this.enhancer = new PostProgram(gl, POST_SOURCES.enhancer, FLOATS.enhancer);
    this.mixer = new PostProgram(gl, POST_SOURCES.mixer, FLOATS.mixer);
    this.feedback = new PostProgram(gl, POST_SOURCES.feedback, FLOATS.feedback);
    this.dirty = new PostProgram(gl, POST_SOURCES.dirty, FLOATS.dirty);
    this.crt = new PostProgram(gl, POST_SOURCES.crt, FLOATS.crt);
    this.copy = new PostProgram(gl, COPY_FRAGMENT_SHADER);
    // settled on the defaults: a fresh renderer shows the plain composite at once
    this.smooth = new SmoothedRack(this.target);
    this.s = this.smooth.values;
  }

  /** New target record. The first one is taken as settled (no fade-in from the defaults). */
  setConfig(rack: AnalogRack): void {
    this.target = rack;
    if (!this.received) {
      this.received = true;
      this.smooth.settle(rack);
    }
  }

  advance(step: FrameStep): void {
    this.smooth.step(this.target, step);
  }

  /** The whole smoothed record (allocates: for tests and inspection). */
  get current(): AnalogRack {
    return this.smooth.snapshot();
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
    const s = this.s;
    this.hashTime = f.time % HASH_PERIOD_S;

    if (c.enhancerEnabled) {
      const out = this.scratchFor(f, src);
      this.into(out);
      const p = this.enhancer;
      const u = p.u;
      p.use();
      p.texture('uTex', 0, src);
      u.uBlack[0] = s[K.blackLevel];
      u.uWhite[0] = s[K.whiteClip];
      u.uGamma[0] = s[K.gamma];
      u.uGain[0] = s[K.rgbGainR];
      u.uGain[1] = s[K.rgbGainG];
      u.uGain[2] = s[K.rgbGainB];
      u.uBrightness[0] = s[K.brightness];
      u.uPulse[0] = (s[K.enhancerAudioPulse] * (f.audio.bass + f.audio.mid + f.audio.treble)) / 3;
      u.uInvert[0] = c.enhancerInvert ? 1 : 0;
      p.send();
      gl.drawArrays(gl.TRIANGLES, 0, 6);
      src = out.texture;
      passes++;
    }

    if (c.mixerEnabled && c.mixerSourceB === 'camera') {
      const out = this.scratchFor(f, src);
      this.into(out);
      // without a camera picture B is the picture itself, so every mode passes it through
      const u = this.mixer.u;
      u.uMode[0] = mixerModeIndex(c.mixerMode);
      u.uPos[0] = clamp01(s[K.mixerPosition] + s[K.mixerAudioMod] * f.audio.volume);
      u.uSoft[0] = s[K.mixerSoftness];
      this.drawMixer(src, f.camera ?? src);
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
        const u = p.u;
        p.use();
        p.texture('uTex', 0, src);
        p.texture('uPrev', 1, prev.texture);
        u.uResolution[0] = f.width;
        u.uResolution[1] = f.height;
        u.uAmount[0] = s[K.feedbackAmount];
        u.uZoom[0] = s[K.feedbackZoom];
        u.uRotate[0] = s[K.feedbackRotate];
        u.uOffset[0] = s[K.feedbackX];
        u.uOffset[1] = s[K.feedbackY];
        u.uWarp[0] = s[K.feedbackWarp];
        u.uBlur[0] = s[K.feedbackBlur];
        u.uPosterize[0] = s[K.feedbackPosterize];
        u.uShift[0] = s[K.feedbackColorShift];
        p.send();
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
      const u = p.u;
      p.use();
      p.texture('uTex', 0, src);
      u.uResolution[0] = f.width;
      u.uResolution[1] = f.height;
      u.uTime[0] = f.time;
      u.uHashTime[0] = this.hashTime;
      u.uAmount[0] = s[K.dirtyAmount];
      u.uSyncDrift[0] = s[K.syncDrift];
      u.uTear[0] = s[K.horizontalTear];
      u.uRoll[0] = s[K.verticalRoll];
      u.uJitter[0] = s[K.lineJitter];
      u.uBleed[0] = 0.006 * s[K.colorBleed] + 0.002 * Math.abs(s[K.phaseOffset]);
      u.uTracking[0] = s[K.trackingError];
      p.send();
      gl.drawArrays(gl.TRIANGLES, 0, 6);
      src = out.texture;
      passes++;
    }

    const m = clamp01(s[K.mix]);
    const tube = c.crtEnabled && s[K.crtIntensity] > 0;
    if (m >= 0.999) {
      this.into(null);
      if (tube) this.drawCrt(src, f);
      else this.drawCopy(src);
      return passes + 1;
    }
    if (tube) {
      const out = this.scratchFor(f, src);
      this.into(out);
      this.drawCrt(src, f);
      src = out.texture;
      passes++;
    }
    this.into(null);
    const u = this.mixer.u;
    u.uMode[0] = 1;
    u.uPos[0] = m;
    u.uSoft[0] = 0;
    this.drawMixer(f.composite.texture, src);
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

  /** The mixer with its float uniforms already written. */
  private drawMixer(a: WebGLTexture, b: WebGLTexture): void {
    const p = this.mixer;
    p.use();
    p.texture('uA', 0, a);
    p.texture('uB', 1, b);
    p.send();
    this.gl.drawArrays(this.gl.TRIANGLES, 0, 6);
  }

  private drawCrt(src: WebGLTexture, f: RackFrame): void {
    const c = this.smooth.flags;
    const s = this.s;
    const p = this.crt;
    const u = p.u;
    const on = c.crtEnabled;
    p.use();
    p.texture('uTex', 0, src);
    u.uResolution[0] = f.width;
    u.uResolution[1] = f.height;
    u.uTime[0] = f.time;
    u.uHashTime[0] = this.hashTime;
    u.uIntensity[0] = s[K.crtIntensity];
    u.uScanlines[0] = s[K.scanlines];
    u.uCurvature[0] = on ? s[K.curvature] : 0;
    u.uVignette[0] = on ? s[K.vignette] : 0;
    u.uLumaNoise[0] = s[K.lumaNoise];
    u.uChromaNoise[0] = s[K.chromaNoise];
    u.uAberration[0] = s[K.chromaAberration];
    u.uGhosting[0] = s[K.ghosting];
    u.uTapeJitter[0] = on ? s[K.tapeJitter] : 0;
    u.uTrackingLines[0] = s[K.trackingLines];
    u.uDropout[0] = s[K.dropout];
    u.uPosterize[0] = s[K.crtPosterize];
    u.uColorMode[0] = num(c.crtColorMode);
    u.uHalation[0] = on ? s[K.halation] : 0;
    u.uChromaBleed[0] = on ? s[K.chromaBleed] : 0;
    u.uScanlineCount[0] = s[K.scanlineCount];
    p.send();
    this.gl.drawArrays(this.gl.TRIANGLES, 0, 6);
  }

  dispose(): void {
    for (const p of [this.enhancer, this.mixer, this.feedback, this.dirty, this.crt, this.copy]) p.dispose();
  }
}
