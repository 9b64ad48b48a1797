// Effect programs: the shared preamble followed by the effect's own file (one per id under
// ./effects, picked up by the glob below), compiled on first use and cached per renderer.
import { isPresetId } from './catalog';
import preamble from './effects/preamble.glsl?raw';
import { paletteForm } from './paletteForms';

const effectFiles = import.meta.glob('./effects/*.glsl', { query: '?raw', import: 'default', eager: true }) as Record<
  string,
  string
>;

/** id → the effect's own GLSL (declarations and `vec3 effect(vec2 uv)`). */
export const EFFECT_SOURCES: Readonly<Record<string, string>> = Object.fromEntries(
  Object.entries(effectFiles)
    .map(([path, src]) => [path.replace(/^.*\/([^/]+)\.glsl$/, '$1'), src] as const)
    .filter(([id]) => id !== 'preamble'),
);

export const PREAMBLE: string = preamble;

/** The uniforms every effect program declares, in declaration order. */
export const UNIFORM_NAMES = [
  'uTime',
  'uResolution',
  'uBass',
  'uMid',
  'uTreble',
  'uVolume',
  'uIntensity',
  'uSpeed',
  'uHue',
  'uReactivity',
  'uColorMode',
  'uBlend',
  'uZoom',
  'uWarp',
  'uKaleido',
  'uComplexity',
  'uSaturation',
  'uContrast',
  'uExposure',
  'uPalPhase',
  'uPalAdd',
  'uPalForm',
  'uPalStops',
] as const;
export type UniformName = (typeof UNIFORM_NAMES)[number];

/** The shared vertex stage: the six-vertex quad covering clip space. */
export const QUAD_VERTEX_SHADER = `attribute vec2 aPos;
void main() { gl_Position = vec4(aPos, 0.0, 1.0); }
`;
export const QUAD_VERTICES = new Float32Array([-1, -1, 1, -1, -1, 1, -1, 1, 1, -1, 1, 1]);

/**
 * Full fragment program text of an effect id (the shared preamble, then the effect's own file:
 * its declarations, `vec3 effect(vec2 uv)` and its `main`), or null when the id has no file.
 */
export function effectFragmentSource(id: string): string | null {
  const own = EFFECT_SOURCES[id];
  if (own === undefined) return null;
  return `${PREAMBLE}\n${own}`;
}

export function compileShader(gl: WebGLRenderingContext, type: number, source: string): WebGLShader {
  const shader = gl.createShader(type);
  if (!shader) throw new Error('WebGL: failed to create shader');
  gl.shaderSource(shader, source);
  gl.compileShader(shader);
  if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) {
    const log = gl.getShaderInfoLog(shader) ?? '';
    gl.deleteShader(shader);
    throw new Error('WebGL: shader compile error: ' + log);
  }
  return shader;
}

/** Compiles and links; both shader objects are deleted once the program exists or fails. */
export function linkProgram(gl: WebGLRenderingContext, vertexSource: string, fragmentSource: string): WebGLProgram {
  const vs = compileShader(gl, gl.VERTEX_SHADER, vertexSource);
  let fs: WebGLShader;
  try {
    fs = compileShader(gl, gl.FRAGMENT_SHADER, fragmentSource);
  } catch (e) {
    gl.deleteShader(vs);
    throw e;
  }
  const program = gl.createProgram();
  if (!program) {
    gl.deleteShader(vs);
    gl.deleteShader(fs);
    throw new Error('WebGL: failed to create program');
  }
  gl.attachShader(program, vs);
  gl.attachShader(program, fs);
  gl.bindAttribLocation(program, 0, 'aPos');
  gl.linkProgram(program);
  const ok = gl.getProgramParameter(program, gl.LINK_STATUS);
  const log = ok ? '' : gl.getProgramInfoLog(program) ?? '';
  gl.deleteShader(vs);
  gl.deleteShader(fs);
  if (!ok) {
    gl.deleteProgram(program);
    throw new Error('WebGL: program link error: ' + log);
  }
  return program;
}

export interface EffectProgram {
  program: WebGLProgram;
  uniforms: Record<UniformName, WebGLUniformLocation | null>;
}

export function uniformLocations(gl: WebGLRenderingContext, program: WebGLProgram): EffectProgram['uniforms'] {
  const out = {} as EffectProgram['uniforms'];
  for (const name of UNIFORM_NAMES) out[name] = gl.getUniformLocation(program, name);
  return out;
}

/** Builds a program from a complete fragment text (tests build probes of the preamble this way). */
export function buildEffectProgram(gl: WebGLRenderingContext, fragmentSource: string): EffectProgram {
  const program = linkProgram(gl, QUAD_VERTEX_SHADER, fragmentSource);
  return { program, uniforms: uniformLocations(gl, program) };
}

/** Per-renderer cache: each id is compiled once, on first use, and kept until disposal. */
export class PresetPrograms {
  private readonly programs = new Map<string, EffectProgram>();
  constructor(private readonly gl: WebGLRenderingContext) {}

  get(id: string): EffectProgram {
    const cached = this.programs.get(id);
    if (cached) return cached;
    const source = isPresetId(id) ? effectFragmentSource(id) : null;
    if (source === null) throw new Error(`WebGL: no program for effect "${id}"`);
    const built = buildEffectProgram(this.gl, source);
    this.programs.set(id, built);
    return built;
  }

  has(id: string): boolean {
    return this.programs.has(id);
  }

  dispose(): void {
    for (const p of this.programs.values()) this.gl.deleteProgram(p.program);
    this.programs.clear();
  }
}

/** Values of the 19 uniforms for one draw (the palette's four follow from uColorMode). */
export interface UniformValues {
  uTime: number;
  uResolution: [number, number];
  uBass: number;
  uMid: number;
  uTreble: number;
  uVolume: number;
  uIntensity: number;
  uSpeed: number;
  uHue: number;
  uReactivity: number;
  uColorMode: number;
  uBlend: number;
  uZoom: number;
  uWarp: number;
  uKaleido: number;
  uComplexity: number;
  uSaturation: number;
  uContrast: number;
  uExposure: number;
}

export function applyUniforms(gl: WebGLRenderingContext, p: EffectProgram, v: UniformValues): void {
  const u = p.uniforms;
  gl.uniform1f(u.uTime, v.uTime);
  gl.uniform2f(u.uResolution, v.uResolution[0], v.uResolution[1]);
  gl.uniform1f(u.uBass, v.uBass);
  gl.uniform1f(u.uMid, v.uMid);
  gl.uniform1f(u.uTreble, v.uTreble);
  gl.uniform1f(u.uVolume, v.uVolume);
  gl.uniform1f(u.uIntensity, v.uIntensity);
  gl.uniform1f(u.uSpeed, v.uSpeed);
  gl.uniform1f(u.uHue, v.uHue);
  gl.uniform1f(u.uReactivity, v.uReactivity);
  gl.uniform1i(u.uColorMode, v.uColorMode);
  gl.uniform1f(u.uBlend, v.uBlend);
  gl.uniform1f(u.uZoom, v.uZoom);
  gl.uniform1f(u.uWarp, v.uWarp);
  gl.uniform1f(u.uKaleido, v.uKaleido);
  gl.uniform1f(u.uComplexity, v.uComplexity);
  gl.uniform1f(u.uSaturation, v.uSaturation);
  gl.uniform1f(u.uContrast, v.uContrast);
  gl.uniform1f(u.uExposure, v.uExposure);
  const pal = paletteForm(v.uColorMode);
  gl.uniform3fv(u.uPalPhase, pal.phase);
  gl.uniform3fv(u.uPalAdd, pal.add);
  gl.uniform2fv(u.uPalForm, pal.form);
  gl.uniform3fv(u.uPalStops, pal.stops);
}
