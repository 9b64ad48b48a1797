// Test-only page: renders effect programs (or probes built on the shared preamble) into small
// targets with the real program builder and hands the pixels back to the test.
import { PRESETS } from '../catalog';
import { DEFAULT_PARAMS } from '../params';
import {
  applyUniforms,
  buildEffectProgram,
  PREAMBLE,
  PresetPrograms,
  QUAD_VERTICES,
  type EffectProgram,
  type UniformValues,
} from '../programs';
import { effectUniforms, SILENT_AUDIO } from '../uniforms';

const canvas = document.createElement('canvas');
const gl = canvas.getContext('webgl', { preserveDrawingBuffer: true, antialias: false, premultipliedAlpha: false })!;
const programs = new PresetPrograms(gl);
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
