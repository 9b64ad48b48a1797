// The renderer of one canvas: draws each active layer into its own target, composites them
// with the blend modes, and sends the result to the screen, once per display frame.
import { defaultAnalogRack, type AnalogRack } from './analogRack';
import { CompositePass, type CompositeSlot } from './compositor';
import { AdaptiveScale } from './adaptiveScale';
import { PRESETS } from './catalog';
import {
  canvasSizeHeld,
  engineHolder,
  onCanvasHoldChange,
  recordingTake,
  setEngineResetFeedback,
} from './engineHolder';
import { activeKeystone, type KeystoneCorners } from './keystone';
import { blendIndex, type Layer } from './layers';
import type { ShowParams } from './params';
import {
  packUniforms,
  PackedUniforms,
  PresetPrograms,
  QUAD_VERTICES,
  sendUniforms,
  type EffectProgram,
  type UniformValues,
} from './programs';
import { CaptionPass, type Caption } from './captions';
import { MediaLayers } from './media/mediaLayers';
import { RackChain, type RackFrame } from './post/rack';
import { computeRenderSize } from './sizing';
import {
  EngineClock,
  newEffectUniforms,
  writeEffectUniforms,
  SILENT_AUDIO,
  TRANSITION_AT_REST,
  type AudioFrame,
  type TransitionTerms,
} from './uniforms';

export type { Corner, KeystoneCorners } from './keystone';

export type { Caption } from './captions';

export interface RenderTarget {
  texture: WebGLTexture;
  framebuffer: WebGLFramebuffer;
  width: number;
  height: number;
  /** When a pass last drew into it (ms); a target unused for a while gives its memory back. */
  usedAt: number;
}

const LAYER_TARGETS = 4;
/** A target no pass drew into for this long shrinks to one texel. */
const TARGET_IDLE_MS = 2000;
/** A lost context not given back within this long is replaced by a new canvas and renderer. */
export const CONTEXT_GIVE_UP_MS = 3000;
/** Effects are built ahead of their first use no sooner than this after start, one at a time. */
const WARM_START_MS = 2000;
const WARM_EVERY_MS = 400;

/** What the renderer draws at now: frames a second over the last second and the scale in use. */
export interface RenderStats {
  fps: number;
  scale: number;
  adaptive: boolean;
  /** Drawing-buffer size and the size the effect layers draw at. */
  width: number;
  height: number;
  layerWidth: number;
  layerHeight: number;
}

const scaled = (n: number, s: number) => Math.max(2, Math.round(n * s));

export class VisualEngine {
  readonly gl: WebGLRenderingContext;
  private readonly canvas: HTMLCanvasElement;
  private buffer!: WebGLBuffer;
  private presetPrograms!: PresetPrograms;
  private composite!: CompositePass;
  private rack!: RackChain;
  private readonly media: MediaLayers;
  /** layer 0..3, composite, feedback A/B, scratch A/B; each sized on its first use. */
  readonly targets: RenderTarget[] = [];
  private readonly maxTextureSize: number;
  private readonly adaptive = new AdaptiveScale();
  // off until the owner asks (the page turns it on from its setting; tests drive frames by hand)
  private adaptiveOn = false;
  /** Size the effect layers draw at, and the size of the composite and the rack. */
  private layerW = 2;
  private layerH = 2;
  private passW = 2;
  private passH = 2;
  private lastSweep = 0;
  private frameNow = 0;
  private lost = false;
  private giveUpTimer: ReturnType<typeof setTimeout> | null = null;
  private warmTimer: ReturnType<typeof setTimeout> | null = null;
  private warmNext = 0;
  /** Called once a lost context has not come back in time: the owner makes a new canvas and renderer. */
  onContextGiveUp: (() => void) | null = null;
  /** Called when a measured second closes, with what the renderer drew. */
  onStats: ((stats: RenderStats) => void) | null = null;
  readonly stats: RenderStats = {
    fps: 0,
    scale: 1,
    adaptive: false,
    width: 2,
    height: 2,
    layerWidth: 2,
    layerHeight: 2,
  };
  private readonly clock = new EngineClock();
  /** Kept between frames so the frame loop allocates nothing. */
  private readonly active: Layer[] = [];
  private readonly slots: CompositeSlot[] = [];
  private readonly uniforms: UniformValues = newEffectUniforms();
  private readonly packed = new PackedUniforms();
  private readonly rackFrame: RackFrame;
  private startMs: number | null = null;
  /** Draw passes of the last frame (layers, composite, then the rack's). */
  passes = 0;

  private layers: Layer[] = [];
  private params: ShowParams | null = null;
  private audio: AudioFrame = SILENT_AUDIO;
  private transicao: TransitionTerms = TRANSITION_AT_REST;
  private keystone: KeystoneCorners | null = null;
  private keystoneEnabled = false;
  private analog: AnalogRack = defaultAnalogRack();
  private captions: CaptionPass;
  private renderHeight: number | null = null;

  private rafId: number | null = null;
  private disposed = false;
  private readonly resizeObserver: ResizeObserver | null = null;
  private readonly onWindowResize = () => this.resize();
  private readonly resetFeedbackFn = () => this.resetFeedback();
  private readonly unlistenHold: () => void;
  private readonly onVisibility = () => {
    if (document.visibilityState === 'hidden') this.adaptive.pause();
  };
  private readonly onContextLost = (e: Event) => {
    // without this the context never comes back
    e.preventDefault();
    if (this.lost || this.disposed) return;
    this.lost = true;
    console.warn('[visual] contexto WebGL perdido; esperando que volte');
    this.giveUpTimer = setTimeout(() => {
      this.giveUpTimer = null;
      if (!this.lost || this.disposed) return;
      console.warn('[visual] o contexto WebGL não voltou; recriando a tela');
      this.onContextGiveUp?.();
    }, CONTEXT_GIVE_UP_MS);
  };
  private readonly onContextRestored = () => {
    if (!this.lost || this.disposed) return;
    if (this.giveUpTimer !== null) clearTimeout(this.giveUpTimer);
    this.giveUpTimer = null;
    this.rebuild();
    this.lost = false;
    console.warn('[visual] contexto WebGL de volta; programas, alvos e mídia refeitos');
  };
  constructor(canvas: HTMLCanvasElement) {
    this.canvas = canvas;
    // No multisampling: every pass draws a whole-screen quad into textures, so the only edges a
    // multisampled buffer could smooth are the caption's transparent border. The buffer is kept
    // between frames so tests and the page can read the finished picture.
    const attrs: WebGLContextAttributes = { antialias: false, premultipliedAlpha: false, preserveDrawingBuffer: true };
    const gl =
      (canvas.getContext('webgl', attrs) as WebGLRenderingContext | null) ??
      (canvas.getContext('experimental-webgl', attrs) as WebGLRenderingContext | null);
    if (!gl) throw new Error('WebGL não suportado neste navegador.');
    this.gl = gl;
    this.maxTextureSize = (gl.getParameter(gl.MAX_TEXTURE_SIZE) as number) || 4096;
    this.buildGpu();
    this.media = new MediaLayers(gl);
    this.captions = new CaptionPass(gl);
    for (let i = 0; i < LAYER_TARGETS; i++)
      this.slots.push({ texture: this.targets[0].texture, enabled: false, opacity: 0, blend: 0 });
    const t = this.targets;
    const prepare = (target: RenderTarget) => this.useTarget(target, this.passW, this.passH);
    this.rackFrame = {
      composite: t[4],
      feedback: [t[5], t[6]],
      scratch: [t[7], t[8]],
      camera: null,
      audio: SILENT_AUDIO,
      time: 0,
      width: 2,
      height: 2,
      prepare,
    };

    setEngineResetFeedback(this.resetFeedbackFn);
    window.addEventListener('resize', this.onWindowResize);
    document.addEventListener('visibilitychange', this.onVisibility);
    canvas.addEventListener('webglcontextlost', this.onContextLost);
    canvas.addEventListener('webglcontextrestored', this.onContextRestored);
    this.unlistenHold = onCanvasHoldChange(() => this.resize());
    if (typeof ResizeObserver !== 'undefined') {
      this.resizeObserver = new ResizeObserver(() => this.resize());
      this.resizeObserver.observe(canvas);
    }
    this.resize();
  }

  /** Everything that lives in the context: made at start and again when a lost context comes back. */
  private buildGpu(): void {
    const gl = this.gl;
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, true);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
    gl.disable(gl.DEPTH_TEST);
    gl.disable(gl.BLEND);

    const buffer = gl.createBuffer();
    if (!buffer) throw new Error('WebGL: failed to create buffer');
    this.buffer = buffer;
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, QUAD_VERTICES, gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);

    this.presetPrograms = new PresetPrograms(gl);
    this.composite = new CompositePass(gl);
    this.rack = new RackChain(gl);
    this.rack.setConfig(this.analog);
    // one texel each until a pass draws into it; the records keep their identity across a rebuild
    for (let i = 0; i < 9; i++) {
      const fresh = this.createTarget(1, 1);
      if (this.targets[i]) Object.assign(this.targets[i], fresh);
      else this.targets.push(fresh);
    }
  }

  private rebuild(): void {
    this.buildGpu();
    this.media.restore();
    this.captions.restore();
    this.adaptive.reset();
    this.warmNext = 0;
    this.scheduleWarm(WARM_START_MS);
    this.resize();
  }

  // ---- inputs ---------------------------------------------------------------------------

  setLayers(layers: Layer[]): void {
    this.layers = layers;
    this.media.sync(layers);
  }
  setParams(params: ShowParams): void {
    this.params = params;
  }
  setTransicao(terms: TransitionTerms): void {
    this.transicao = terms;
  }
  setKeystone(corners: KeystoneCorners | null): void {
    this.keystone = corners;
  }
  setKeystoneEnabled(on: boolean): void {
    this.keystoneEnabled = on;
  }
  setAudio(levels: AudioFrame): void {
    this.audio = levels;
  }
  setAnalogConfig(rack: AnalogRack): void {
    this.analog = rack;
    this.rack.setConfig(rack);
  }
  setCaption(caption: Caption | null): void {
    this.captions.set(caption);
  }
  setRenderHeight(height: number | null): void {
    this.renderHeight = height;
    this.resize();
  }
  /** Adaptive resolution on (the scale follows the frame rate) or off (always the chosen output size). */
  setAdaptive(on: boolean): void {
    if (on === this.adaptiveOn) return;
    this.adaptiveOn = on;
    this.adaptive.reset();
    this.resize();
  }
  /** Re-points camera layers at the shared camera stream. */
  reattachCamera(): void {
    this.media.reattachCamera();
  }
  getCanvas(): HTMLCanvasElement {
    return this.canvas;
  }
  /** The kept inputs, for modules that mirror the renderer (recording, second screen). */
  inputs() {
    return {
      layers: this.layers,
      params: this.params,
      transicao: this.transicao,
      keystone: this.keystone,
      keystoneEnabled: this.keystoneEnabled,
      analog: this.analog,
      caption: this.captions.current,
      renderHeight: this.renderHeight,
    };
  }
  /** Media resources held (one per image, video or camera layer with a source). */
  get mediaCount(): number {
    return this.media.size;
  }
  get mediaReady(): boolean {
    return this.media.allReady();
  }
  /** The rack's smoothed state (what the passes draw from this frame). */
  get rackState(): Readonly<AnalogRack> {
    return this.rack.current;
  }
  get phase(): number {
    return this.clock.phase;
  }

  /** Compiled and linked on first use, kept until disposal. */
  getPresetProgram(id: string): EffectProgram {
    return this.presetPrograms.get(id);
  }
  /** Whether effect `id` is built and ready to draw (at first use or ahead of it in idle time). */
  effectBuilt(id: string): boolean {
    return this.presetPrograms.has(id);
  }
  /** Effect ids that could not be built, with why (each reported once, then skipped). */
  get effectFailures(): ReadonlyMap<string, string> {
    return this.presetPrograms.failures;
  }
  /** Whether the context is lost and not yet back. */
  get contextLost(): boolean {
    return this.lost;
  }

  // ---- lifecycle ------------------------------------------------------------------------

  start(): void {
    if (this.rafId !== null || this.disposed) return;
    const loop = (now: number) => {
      if (this.disposed) return;
      this.rafId = requestAnimationFrame(loop);
      this.renderFrame(now);
    };
    this.rafId = requestAnimationFrame(loop);
    this.scheduleWarm(WARM_START_MS);
  }

  // Builds the catalogue's effects one at a time while frames keep their pace, so the first
  // pick of a heavy effect does not stall the picture. The driver compiles in the background
  // where it can; a program is only taken in once it is done.
  private scheduleWarm(delay: number): void {
    if (this.warmTimer !== null || this.disposed) return;
    this.warmTimer = setTimeout(() => {
      this.warmTimer = null;
      const idle = (window as { requestIdleCallback?: (cb: () => void, o?: { timeout: number }) => number })
        .requestIdleCallback;
      if (idle) idle(() => this.warmStep(), { timeout: 2000 });
      else this.warmStep();
    }, delay);
  }

  private warmStep(): void {
    if (this.disposed || this.lost || this.rafId === null) return;
    const programs = this.presetPrograms;
    programs.settle();
    // frames late: no spare time to give the driver now
    const late = this.adaptive.fps > 0 && this.stats.fps < 24;
    if (!programs.warming && !late) {
      while (this.warmNext < PRESETS.length && !programs.warm(PRESETS[this.warmNext].id)) this.warmNext++;
    }
    if (this.warmNext < PRESETS.length || programs.warming) this.scheduleWarm(WARM_EVERY_MS);
  }

  stop(): void {
    if (this.rafId !== null) cancelAnimationFrame(this.rafId);
    this.rafId = null;
  }

  dispose(): void {
    if (this.disposed) return;
    this.stop();
    this.disposed = true;
    if (this.giveUpTimer !== null) clearTimeout(this.giveUpTimer);
    if (this.warmTimer !== null) clearTimeout(this.warmTimer);
    window.removeEventListener('resize', this.onWindowResize);
    document.removeEventListener('visibilitychange', this.onVisibility);
    this.canvas.removeEventListener('webglcontextlost', this.onContextLost);
    this.canvas.removeEventListener('webglcontextrestored', this.onContextRestored);
    this.unlistenHold();
    this.resizeObserver?.disconnect();
    const gl = this.gl;
    this.presetPrograms.dispose();
    this.composite.dispose();
    this.rack.dispose();
    this.media.dispose();
    this.captions.dispose();
    for (const t of this.targets) {
      gl.deleteFramebuffer(t.framebuffer);
      gl.deleteTexture(t.texture);
    }
    this.targets.length = 0;
    gl.deleteBuffer(this.buffer);
    setEngineResetFeedback(null);
    engineHolder.clear(this);
  }

  // ---- sizing ---------------------------------------------------------------------------

  /**
   * Sizes the drawing buffer and the passes. The chosen output is the ceiling. With adaptive
   * resolution a canvas that is only shown draws at most the pixels it shows, times the scale;
   * a captured canvas keeps the output size and only the effect layers draw smaller (they are
   * stretched with linear filtering in the composite, so the rack and captions stay sharp).
   */
  resize(): void {
    if (this.disposed) return;
    const canvas = this.canvas;
    const size = (height: number | null) =>
      computeRenderSize({
        clientWidth: canvas.clientWidth,
        clientHeight: canvas.clientHeight,
        devicePixelRatio: window.devicePixelRatio,
        maxTextureSize: this.maxTextureSize,
        height,
      });
    // a take is 16:9 at the chosen height ("auto": the height shown), letterboxed in the preview
    const take = recordingTake();
    canvas.style.objectFit = take ? 'contain' : '';
    const output = take
      ? computeRenderSize({
          clientWidth: 16,
          clientHeight: 9,
          devicePixelRatio: 1,
          maxTextureSize: this.maxTextureSize,
          height: this.renderHeight ?? size(null).height,
        })
      : size(this.renderHeight);
    let { width, height } = output;
    let layerW = width;
    let layerH = height;
    if (this.adaptiveOn) {
      const held = canvasSizeHeld();
      const shown = held || this.renderHeight === null ? output : size(null);
      const base = shown.height < output.height ? shown : output;
      this.adaptive.setOutputHeight(base.height);
      const s = this.adaptive.scale;
      layerW = scaled(base.width, s);
      layerH = scaled(base.height, s);
      if (!held) {
        width = layerW;
        height = layerH;
      }
    }
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    this.passW = width;
    this.passH = height;
    this.layerW = layerW;
    this.layerH = layerH;
    const st = this.stats;
    st.scale = this.adaptiveOn ? this.adaptive.scale : 1;
    st.adaptive = this.adaptiveOn;
    st.width = width;
    st.height = height;
    st.layerWidth = layerW;
    st.layerHeight = layerH;
    this.gl.viewport(0, 0, width, height);
  }

  private createTarget(width: number, height: number): RenderTarget {
    const gl = this.gl;
    const texture = gl.createTexture();
    if (!texture) throw new Error('WebGL: failed to create texture');
    const framebuffer = gl.createFramebuffer();
    if (!framebuffer) {
      gl.deleteTexture(texture);
      throw new Error('WebGL: failed to create framebuffer');
    }
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    return { texture, framebuffer, width, height, usedAt: 0 };
  }

  /** Sizes `t` for a pass about to draw into it (new storage starts opaque black) and marks it used. */
  private useTarget(t: RenderTarget, width: number, height: number): void {
    t.usedAt = this.frameNow;
    if (t.width === width && t.height === height) return;
    this.storeTarget(t, width, height);
  }

  private storeTarget(t: RenderTarget, width: number, height: number): void {
    const gl = this.gl;
    gl.bindTexture(gl.TEXTURE_2D, t.texture);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    gl.bindFramebuffer(gl.FRAMEBUFFER, t.framebuffer);
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    t.width = width;
    t.height = height;
  }

  /** Targets no pass drew into lately give their memory back. */
  private sweepTargets(now: number): void {
    if (now - this.lastSweep < 1000) return;
    this.lastSweep = now;
    // indexed: this runs once a second, too rarely to be optimised, and for-of there makes an object per step
    for (let i = 0; i < this.targets.length; i++) {
      const t = this.targets[i];
      if (t.width > 1 && now - t.usedAt > TARGET_IDLE_MS) this.storeTarget(t, 1, 1);
    }
  }

  /** Texels held by the renderer's targets (tests check that unused ones hold none). */
  get targetTexels(): number {
    let n = 0;
    for (const t of this.targets) n += t.width * t.height;
    return n;
  }

  /** Clears both feedback targets to opaque black. */
  resetFeedback(): void {
    if (this.disposed) return;
    const gl = this.gl;
    gl.clearColor(0, 0, 0, 1);
    for (const t of [this.targets[5], this.targets[6]]) {
      gl.bindFramebuffer(gl.FRAMEBUFFER, t.framebuffer);
      gl.clear(gl.COLOR_BUFFER_BIT);
    }
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  }

  // ---- frame ----------------------------------------------------------------------------

  /** One frame at time `now` (ms, the animation-frame timestamp). Allocates nothing. */
  renderFrame(now: number): void {
    if (this.disposed || this.lost) return;
    const gl = this.gl;
    this.frameNow = now;
    if (this.adaptive.frame(now) && this.adaptiveOn) this.resize();
    this.publishStats();
    this.clock.tick(now, this.params);
    if (this.startMs === null) this.startMs = now;
    this.rack.advance(this.clock);
    this.reattachCamera();

    const width = this.passW;
    const height = this.passH;
    const layerW = this.layerW;
    const layerH = this.layerH;
    gl.bindBuffer(gl.ARRAY_BUFFER, this.buffer);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.viewport(0, 0, layerW, layerH);

    // the first four layers, enabled ones only, compacted in order
    const active = this.active;
    let count = 0;
    for (let i = 0; i < this.layers.length && i < LAYER_TARGETS; i++)
      if (this.layers[i].enabled) active[count++] = this.layers[i];
    const uniforms = packUniforms(
      writeEffectUniforms(this.uniforms, this.clock, layerW, layerH, this.params, this.audio, this.transicao),
      this.packed,
    );
    const mixerTakesCamera = this.rack.cameraThroughMixer();
    let camera: WebGLTexture | null = null;
    for (let i = 0; i < count; i++) {
      const layer = active[i];
      const target = this.targets[i];
      this.useTarget(target, layerW, layerH);
      gl.bindFramebuffer(gl.FRAMEBUFFER, target.framebuffer);
      // an effect that cannot be built leaves its layer transparent: the others still show
      const program = layer.kind === 'shader' ? this.presetPrograms.tryGet(layer.preset) : null;
      gl.clearColor(0, 0, 0, program ? 1 : 0);
      gl.clear(gl.COLOR_BUFFER_BIT);
      if (program) {
        gl.useProgram(program.program);
        sendUniforms(gl, program, uniforms);
        gl.drawArrays(gl.TRIANGLES, 0, 6);
      } else if (
        layer.kind !== 'shader' &&
        this.media.draw(layer, target.width, target.height, now) &&
        layer.kind === 'camera' &&
        camera === null
      )
        camera = target.texture;
    }

    for (let i = 0; i < LAYER_TARGETS; i++) {
      const slot = this.slots[i];
      const layer = i < count ? active[i] : null;
      slot.texture = this.targets[layer ? i : 0].texture;
      slot.enabled = !!layer && !(layer.kind === 'camera' && mixerTakesCamera);
      slot.opacity = layer ? layer.opacity : 0;
      slot.blend = layer ? blendIndex(layer.blendMode) : 0;
    }
    // With the rack off the composite is the picture: it draws straight onto the screen.
    const direct = this.rack.passesThrough;
    const compositeTarget = this.targets[4];
    if (!direct) this.useTarget(compositeTarget, width, height);
    gl.bindFramebuffer(gl.FRAMEBUFFER, direct ? null : compositeTarget.framebuffer);
    gl.viewport(0, 0, width, height);
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    this.composite.draw(this.slots, activeKeystone(this.keystoneEnabled && !recordingTake(), this.keystone));

    if (direct) this.passes = count + 1;
    else {
      const f = this.rackFrame;
      f.camera = camera;
      f.audio = this.audio;
      f.time = (now - this.startMs) / 1000;
      f.width = width;
      f.height = height;
      this.passes = count + 1 + this.rack.run(f);
    }

    // the caption goes over the finished picture, on the screen
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.viewport(0, 0, width, height);
    this.captions.draw(width, height, activeKeystone(this.keystoneEnabled && !recordingTake(), this.keystone));
    this.sweepTargets(now);
  }

  private publishStats(): void {
    const fps = this.adaptive.fps;
    if (fps === this.stats.fps) return;
    this.stats.fps = fps;
    this.stats.scale = this.adaptiveOn ? this.adaptive.scale : 1;
    this.onStats?.(this.stats);
  }
}
