// The renderer of one canvas: draws each active layer into its own target, composites them
// with the blend modes, and sends the result to the screen, once per display frame.
import { defaultAnalogRack, type AnalogRack } from './analogRack';
import { CompositePass, type CompositeSlot } from './compositor';
import { engineHolder, setEngineResetFeedback } from './engineHolder';
import { activeKeystone, type KeystoneCorners } from './keystone';
import { blendIndex, type Layer } from './layers';
import type { ShowParams } from './params';
import { packUniforms, PackedUniforms, PresetPrograms, QUAD_VERTICES, sendUniforms, type EffectProgram, type UniformValues } from './programs';
import { CaptionPass, type Caption } from './captions';
import { MediaLayers } from './media/mediaLayers';
import { RackChain, type RackFrame } from './post/rack';
import { computeRenderSize } from './sizing';
import { EngineClock, newEffectUniforms, writeEffectUniforms, SILENT_AUDIO, TRANSITION_AT_REST, type AudioFrame, type TransitionTerms } from './uniforms';

export type { Corner, KeystoneCorners } from './keystone';

export type { Caption } from './captions';

export interface RenderTarget {
  texture: WebGLTexture;
  framebuffer: WebGLFramebuffer;
  width: number;
  height: number;
}

const LAYER_TARGETS = 4;

export class VisualEngine {
  readonly gl: WebGLRenderingContext;
  private readonly canvas: HTMLCanvasElement;
  private readonly buffer: WebGLBuffer;
  private readonly presetPrograms: PresetPrograms;
  private readonly composite: CompositePass;
  private readonly rack: RackChain;
  private readonly media: MediaLayers;
  /** layer 0..3, composite, feedback A/B, scratch A/B. */
  readonly targets: RenderTarget[] = [];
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

  constructor(canvas: HTMLCanvasElement) {
    this.canvas = canvas;
    const attrs: WebGLContextAttributes = { antialias: true, premultipliedAlpha: false, preserveDrawingBuffer: true };
    const gl =
      (canvas.getContext('webgl', attrs) as WebGLRenderingContext | null) ??
      (canvas.getContext('experimental-webgl', attrs) as WebGLRenderingContext | null);
    if (!gl) throw new Error('WebGL não suportado neste navegador.');
    this.gl = gl;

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
    this.media = new MediaLayers(gl);
    this.captions = new CaptionPass(gl);
    for (let i = 0; i < 9; i++) this.targets.push(this.createTarget(2, 2));
    for (let i = 0; i < LAYER_TARGETS; i++) this.slots.push({ texture: this.targets[0].texture, enabled: false, opacity: 0, blend: 0 });
    const t = this.targets;
    this.rackFrame = { composite: t[4], feedback: [t[5], t[6]], scratch: [t[7], t[8]], camera: null, audio: SILENT_AUDIO, time: 0, width: 2, height: 2 };

    setEngineResetFeedback(this.resetFeedbackFn);
    window.addEventListener('resize', this.onWindowResize);
    if (typeof ResizeObserver !== 'undefined') {
      this.resizeObserver = new ResizeObserver(() => this.resize());
      this.resizeObserver.observe(canvas);
    }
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

  // ---- lifecycle ------------------------------------------------------------------------

  start(): void {
    if (this.rafId !== null || this.disposed) return;
    const loop = (now: number) => {
      if (this.disposed) return;
      this.rafId = requestAnimationFrame(loop);
      this.renderFrame(now);
    };
    this.rafId = requestAnimationFrame(loop);
  }

  stop(): void {
    if (this.rafId !== null) cancelAnimationFrame(this.rafId);
    this.rafId = null;
  }

  dispose(): void {
    if (this.disposed) return;
    this.stop();
    this.disposed = true;
    window.removeEventListener('resize', this.onWindowResize);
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

  resize(): void {
    if (this.disposed) return;
    const gl = this.gl;
    const { width, height } = computeRenderSize({
      clientWidth: this.canvas.clientWidth,
      clientHeight: this.canvas.clientHeight,
      devicePixelRatio: window.devicePixelRatio,
      maxTextureSize: gl.getParameter(gl.MAX_TEXTURE_SIZE) as number,
      height: this.renderHeight,
    });
    if (this.canvas.width !== width) this.canvas.width = width;
    if (this.canvas.height !== height) this.canvas.height = height;
    for (const t of this.targets) this.sizeTarget(t, width, height);
    gl.viewport(0, 0, width, height);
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
    return { texture, framebuffer, width, height };
  }

  private sizeTarget(t: RenderTarget, width: number, height: number): void {
    if (t.width === width && t.height === height) return;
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
    if (this.disposed) return;
    const gl = this.gl;
    this.clock.tick(now, this.params);
    if (this.startMs === null) this.startMs = now;
    this.rack.advance(this.clock);
    this.reattachCamera();

    const width = this.canvas.width;
    const height = this.canvas.height;
    gl.bindBuffer(gl.ARRAY_BUFFER, this.buffer);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.viewport(0, 0, width, height);

    // the first four layers, enabled ones only, compacted in order
    const active = this.active;
    let count = 0;
    for (let i = 0; i < this.layers.length && i < LAYER_TARGETS; i++) if (this.layers[i].enabled) active[count++] = this.layers[i];
    const uniforms = packUniforms(writeEffectUniforms(this.uniforms, this.clock, width, height, this.params, this.audio, this.transicao), this.packed);
    const mixerTakesCamera = this.rack.cameraThroughMixer();
    let camera: WebGLTexture | null = null;
    for (let i = 0; i < count; i++) {
      const layer = active[i];
      const target = this.targets[i];
      gl.bindFramebuffer(gl.FRAMEBUFFER, target.framebuffer);
      const shader = layer.kind === 'shader';
      gl.clearColor(0, 0, 0, shader ? 1 : 0);
      gl.clear(gl.COLOR_BUFFER_BIT);
      if (shader) {
        const program = this.presetPrograms.get(layer.preset);
        gl.useProgram(program.program);
        sendUniforms(gl, program, uniforms);
        gl.drawArrays(gl.TRIANGLES, 0, 6);
      } else if (this.media.draw(layer, target.width, target.height, now) && layer.kind === 'camera' && camera === null) camera = target.texture;
    }

    for (let i = 0; i < LAYER_TARGETS; i++) {
      const slot = this.slots[i];
      const layer = i < count ? active[i] : null;
      slot.texture = this.targets[layer ? i : 0].texture;
      slot.enabled = !!layer && !(layer.kind === 'camera' && mixerTakesCamera);
      slot.opacity = layer ? layer.opacity : 0;
      slot.blend = layer ? blendIndex(layer.blendMode) : 0;
    }
    const compositeTarget = this.targets[4];
    gl.bindFramebuffer(gl.FRAMEBUFFER, compositeTarget.framebuffer);
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    this.composite.draw(this.slots, activeKeystone(this.keystoneEnabled, this.keystone));

    const f = this.rackFrame;
    f.camera = camera;
    f.audio = this.audio;
    f.time = (now - this.startMs) / 1000;
    f.width = width;
    f.height = height;
    this.passes = count + 1 + this.rack.run(f);

    // the caption goes over the finished picture, on the screen
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.viewport(0, 0, width, height);
    this.captions.draw(width, height, activeKeystone(this.keystoneEnabled, this.keystone));
  }
}
