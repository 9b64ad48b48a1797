// Test-only page: renders effect programs (or probes built on the shared preamble) into small
// targets with the real program builder and hands the pixels back to the test.
import { PRESETS } from '../../model/catalog';
import { DEFAULT_PARAMS } from '../../model/params';
import {
  applyUniforms,
  buildEffectProgram,
  PREAMBLE,
  PresetPrograms,
  type EffectProgram,
  type UniformValues,
} from '../programs';
import { CompositePass } from '../compositor';
import { QUAD_VERTICES } from '../gl/quad';
import type { Layer } from '../../model/layers';
import type { ShowParams } from '../../model/params';
import { effectUniforms, SILENT_AUDIO, type AudioFrame } from '../uniforms';
import { VisualEngine } from '../VisualEngine';
import { holdCanvasSize } from '../canvasHold';
import { effectFragmentSource } from '../programs';
import '../media/tests/media-harness';
import '../post/tests/rack-harness';

const canvas = document.createElement('canvas');
const gl = canvas.getContext('webgl', { preserveDrawingBuffer: true, antialias: false, premultipliedAlpha: false })!;
const programs = new PresetPrograms(gl);
let shaderCompiles = 0;
const buffer = gl.createBuffer();
gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
gl.bufferData(gl.ARRAY_BUFFER, QUAD_VERTICES, gl.STATIC_DRAW);

export type Uniforms = Partial<UniformValues>;

function draw(p: EffectProgram, w: number, h: number, u: Uniforms): number[] {
  canvas.width = w;
  canvas.height = h;
  gl.viewport(0, 0, w, h);
  gl.useProgram(p.program);
  gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  applyUniforms(gl, p, { ...effectUniforms(0, w, h, DEFAULT_PARAMS, SILENT_AUDIO), ...u });
  gl.clearColor(0, 0, 0, 0);
  gl.clear(gl.COLOR_BUFFER_BIT);
  gl.drawArrays(gl.TRIANGLES, 0, 6);
  const px = new Uint8Array(w * h * 4);
  gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, px);
  return Array.from(px);
}

const probes = new Map<string, EffectProgram>();
let composite: CompositePass | null = null;
const solidTextures: WebGLTexture[] = [];
let engine: VisualEngine | null = null;

function solidTexture(i: number, rgba: number[]): WebGLTexture {
  if (!solidTextures[i]) solidTextures[i] = gl.createTexture()!;
  const tex = solidTextures[i];
  gl.bindTexture(gl.TEXTURE_2D, tex);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(rgba));
  return tex;
}

export interface SolidSlot {
  /** RGBA bytes of the layer's (uniform) picture. */
  rgba: number[];
  enabled: boolean;
  opacity: number;
  blend: number;
}

const harness = {
  /** RGBA bytes, bottom row first, of effect `id` at the default uniforms overridden by `u`. */
  renderEffect(id: string, w: number, h: number, u: Uniforms = {}): number[] {
    return draw(programs.get(id), w, h, u);
  },
  /** Same for a probe: `body` follows the shared preamble and has its own main. */
  renderProbe(body: string, w: number, h: number, u: Uniforms = {}): number[] {
    let p = probes.get(body);
    if (!p) {
      p = buildEffectProgram(gl, `${PREAMBLE}\n${body}`);
      probes.set(body, p);
    }
    return draw(p, w, h, u);
  },
  /** Runs the compositor over up to four uniformly coloured layers; returns the RGBA bytes of the result. */
  compositeSolid(slots: SolidSlot[]): number[] {
    composite ??= new CompositePass(gl);
    canvas.width = 2;
    canvas.height = 2;
    gl.viewport(0, 0, 2, 2);
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    const full = [0, 1, 2, 3].map((i) => slots[i] ?? { rgba: [0, 0, 0, 255], enabled: false, opacity: 0, blend: 0 });
    composite.draw(
      full.map((sl, i) => ({
        texture: solidTexture(i, sl.rgba),
        enabled: sl.enabled,
        opacity: sl.opacity,
        blend: sl.blend,
      })),
    );
    const px = new Uint8Array(4);
    gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
    return Array.from(px);
  },
  /** A renderer on a fresh w×h CSS-pixel canvas with a fixed output height h. */
  engineCreate(w: number, h: number): void {
    engine?.dispose();
    document.querySelector('#engine-canvas')?.remove();
    const c = document.createElement('canvas');
    c.id = 'engine-canvas';
    c.style.cssText = `display:block;width:${w}px;height:${h}px`;
    document.body.appendChild(c);
    engine = new VisualEngine(c);
    engine.setRenderHeight(h);
  },
  engineSet(input: { layers?: Layer[]; params?: ShowParams; audio?: AudioFrame }): void {
    if (input.layers) engine!.setLayers(input.layers);
    if (input.params) engine!.setParams(input.params);
    if (input.audio) engine!.setAudio(input.audio);
  },
  /** Renders one frame at `now` ms and returns the canvas pixels. */
  engineFrame(now: number): number[] {
    engine!.renderFrame(now);
    const g = engine!.gl;
    const c = engine!.getCanvas();
    const px = new Uint8Array(c.width * c.height * 4);
    g.readPixels(0, 0, c.width, c.height, g.RGBA, g.UNSIGNED_BYTE, px);
    return Array.from(px);
  },
  /** Output height, adaptive switch and a capture hold on the renderer made by engineCreate. */
  engineTune(o: { renderHeight?: number | null; adaptive?: boolean; hold?: boolean }): void {
    if (o.renderHeight !== undefined) engine!.setRenderHeight(o.renderHeight);
    if (o.adaptive !== undefined) engine!.setAdaptive(o.adaptive);
    if (o.hold !== undefined) holdCanvasSize('harness', o.hold);
  },
  /** Renders `count` frames `stepMs` apart from `fromMs` (no pixels read back); returns the next time. */
  engineRun(fromMs: number, stepMs: number, count: number): number {
    let t = fromMs;
    for (let i = 0; i < count; i++, t += stepMs) engine!.renderFrame(t);
    return t;
  },
  engineStats() {
    const e = engine!;
    const c = e.getCanvas();
    return {
      ...e.stats,
      canvasWidth: c.width,
      canvasHeight: c.height,
      texels: e.targetTexels,
      failures: [...e.effectFailures.keys()],
      compiles: shaderCompiles,
    };
  },
  /** From now on the fragment text of effect `id` fails to compile in the renderer's context; counts compiles. */
  breakEffect(id: string): void {
    const g = engine!.gl;
    const broken = effectFragmentSource(id);
    const source = g.shaderSource.bind(g);
    g.shaderSource = (sh, text) => source(sh, text === broken ? text + '\n#error broken on purpose\n' : text);
    harness.countCompiles();
  },
  /** From now on the renderer's shader compiles are counted, from zero (engineStats().compiles). */
  countCompiles(): void {
    shaderCompiles = 0;
    const g = engine!.gl;
    const compile = g.compileShader.bind(g);
    g.compileShader = (sh) => {
      shaderCompiles++;
      compile(sh);
    };
  },
  /** Starts the renderer's own frame loop (and with it the building of effects in idle time). */
  engineStart(): void {
    engine!.start();
  },
  /** Catalogue effects the renderer has built so far. */
  engineBuilt(): string[] {
    return PRESETS.map((p) => p.id).filter((id) => engine!.effectBuilt(id));
  },
  /** The renderer made by engineCreate, for the media and rack harnesses. */
  currentEngine(): VisualEngine {
    return engine!;
  },
  engineSize(): [number, number] {
    const c = engine!.getCanvas();
    return [c.width, c.height];
  },
  /** Builds `waves` in a fresh renderer, disposes it, and tells whether the program survived. */
  programAfterDispose(): { before: boolean; after: boolean } {
    const c = document.createElement('canvas');
    const e = new VisualEngine(c);
    const p = e.getPresetProgram('waves').program;
    const before = e.gl.isProgram(p);
    e.dispose();
    return { before, after: e.gl.isProgram(p) };
  },
  /** Compiles and links every catalogue effect that has a file: id → error text or null. */
  compileAll(): Record<string, string | null> {
    const out: Record<string, string | null> = {};
    for (const { id } of PRESETS) {
      try {
        programs.get(id);
        out[id] = null;
      } catch (e) {
        out[id] = (e as Error).message;
      }
    }
    return out;
  },
  /** Tries to build a program from a complete fragment text and reports the thrown message. */
  buildError(fragment: string): string | null {
    try {
      gl.deleteProgram(buildEffectProgram(gl, fragment).program);
      return null;
    } catch (e) {
      return (e as Error).message;
    }
  },
};

declare global {
  interface Window {
    visualHarness: typeof harness;
    harnessReady: boolean;
  }
}
window.visualHarness = harness;
window.harnessReady = true;
