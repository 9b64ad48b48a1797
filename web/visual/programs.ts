// Effect programs: the shared preamble, the effect's own file (one per id under ./effects,
// picked up by the glob below) and the shared ending, compiled on first use and cached per
// renderer.
import { isPresetId } from '../model/catalog';
import ending from './effects/ending.glsl?raw';
import preamble from './effects/preamble.glsl?raw';
import { bindFrameConstants, frameConstantsOf, sendFrameConstants, type BoundFrameConstants } from './frameConstants';
import { linkProgram } from './gl/program';
import { QUAD_VERTEX_SHADER } from './gl/quad';
import { packUniforms, PackedUniforms, type UniformValues } from './packedUniforms';
import { paletteForm } from './paletteForms';

export { packUniforms, PackedUniforms, type UniformValues } from './packedUniforms';

const effectFiles = import.meta.glob('./effects/*.glsl', { query: '?raw', import: 'default', eager: true }) as Record<
  string,
  string
>;

/** id → the effect's own GLSL (declarations, `vec3 effect(vec2 uv)` and its BASS_BOOST). */
export const EFFECT_SOURCES: Readonly<Record<string, string>> = Object.fromEntries(
  Object.entries(effectFiles)
    .map(([path, src]) => [path.replace(/^.*\/([^/]+)\.glsl$/, '$1'), src] as const)
    .filter(([id]) => id !== 'preamble' && id !== 'ending'),
);

export const PREAMBLE: string = preamble;
export const ENDING: string = ending;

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
  'uPalRamp0',
  'uPalRamp1',
  'uPalRamp2',
  'uPalRamp3',
  'uPalRamp4',
] as const;
export type UniformName = (typeof UNIFORM_NAMES)[number];

/**
 * Full fragment program text of an effect id (the shared preamble, the effect's own file with
 * its declarations and `vec3 effect(vec2 uv)`, then the shared ending with `main`), or null
 * when the id has no file.
 */
export function effectFragmentSource(id: string): string | null {
  const own = EFFECT_SOURCES[id];
  if (own === undefined) return null;
  return `${PREAMBLE}\n${own}\n${ENDING}`;
}

export interface EffectProgram {
  program: WebGLProgram;
  uniforms: Record<UniformName, WebGLUniformLocation | null>;
  /** The effect's own once-a-frame uniforms, when it has any. */
  frame: BoundFrameConstants | null;
}

export function uniformLocations(gl: WebGLRenderingContext, program: WebGLProgram): EffectProgram['uniforms'] {
  const out = {} as EffectProgram['uniforms'];
  for (const name of UNIFORM_NAMES) out[name] = gl.getUniformLocation(program, name);
  return out;
}

function effectProgram(gl: WebGLRenderingContext, program: WebGLProgram, id: string | null): EffectProgram {
  const constants = id === null ? null : frameConstantsOf(id);
  return {
    program,
    uniforms: uniformLocations(gl, program),
    frame: constants ? bindFrameConstants(gl, program, constants) : null,
  };
}

/**
 * Builds a program from a complete fragment text (tests build probes of the preamble this way);
 * `id` names the effect whose once-a-frame uniforms it takes, if any.
 */
export function buildEffectProgram(
  gl: WebGLRenderingContext,
  fragmentSource: string,
  id: string | null = null,
): EffectProgram {
  return effectProgram(gl, linkProgram(gl, QUAD_VERTEX_SHADER, fragmentSource), id);
}

/** A program whose compile and link were sent to the driver but not yet asked about. */
interface PendingProgram {
  program: WebGLProgram;
  vs: WebGLShader;
  fs: WebGLShader;
}

/** Reported once per id and renderer: a failed effect is never compiled again. */
export type EffectFailureReport = (id: string, message: string) => void;

const reportToConsole: EffectFailureReport = (id, message) =>
  console.error(`[visual] o efeito "${id}" não pôde ser montado e fica sem desenho: ${message}`);

/**
 * Per-renderer cache: each id is compiled once and kept until disposal. An id that fails (no
 * such effect, or its text does not compile or link) is reported once and remembered as failed.
 */
export class PresetPrograms {
  private readonly programs = new Map<string, EffectProgram>();
  private readonly failed = new Map<string, string>();
  private readonly pending = new Map<string, PendingProgram>();
  /** Lets the driver compile in the background; absent where unsupported. */
  private readonly parallel: { COMPLETION_STATUS_KHR: number } | null;

  constructor(
    private readonly gl: WebGLRenderingContext,
    private readonly report: EffectFailureReport = reportToConsole,
  ) {
    this.parallel = gl.getExtension('KHR_parallel_shader_compile') as { COMPLETION_STATUS_KHR: number } | null;
  }

  /** The program for `id`; throws when it cannot be built (see `tryGet`). */
  get(id: string): EffectProgram {
    const p = this.tryGet(id);
    if (!p) throw new Error(`WebGL: no program for effect "${id}": ${this.failed.get(id)}`);
    return p;
  }

  /** The program for `id`, or null when it failed (reported on the first failure only). */
  tryGet(id: string): EffectProgram | null {
    const cached = this.programs.get(id);
    if (cached) return cached;
    if (this.failed.has(id)) return null;
    const pending = this.pending.get(id);
    if (pending) return this.finish(id, pending);
    const source = isPresetId(id) ? effectFragmentSource(id) : null;
    if (source === null) return this.fail(id, 'efeito desconhecido');
    try {
      const built = buildEffectProgram(this.gl, source, id);
      this.programs.set(id, built);
      return built;
    } catch (e) {
      return this.fail(id, e instanceof Error ? e.message : String(e));
    }
  }

  /**
   * Starts building `id` ahead of its first use without waiting for the driver. Returns false
   * when there was nothing to start (built, failed, already started or unknown).
   */
  warm(id: string): boolean {
    if (this.programs.has(id) || this.failed.has(id) || this.pending.has(id)) return false;
    const source = isPresetId(id) ? effectFragmentSource(id) : null;
    if (source === null) return false;
    const gl = this.gl;
    const program = gl.createProgram();
    const vs = gl.createShader(gl.VERTEX_SHADER);
    const fs = gl.createShader(gl.FRAGMENT_SHADER);
    if (!program || !vs || !fs) return false;
    gl.shaderSource(vs, QUAD_VERTEX_SHADER);
    gl.compileShader(vs);
    gl.shaderSource(fs, source);
    gl.compileShader(fs);
    gl.attachShader(program, vs);
    gl.attachShader(program, fs);
    gl.bindAttribLocation(program, 0, 'aPos');
    gl.linkProgram(program);
    this.pending.set(id, { program, vs, fs });
    return true;
  }

  /** Takes in the started programs the driver has finished; never waits for one that has not. */
  settle(): void {
    for (const [id, p] of this.pending) {
      if (this.parallel && !this.gl.getProgramParameter(p.program, this.parallel.COMPLETION_STATUS_KHR)) continue;
      this.finish(id, p);
    }
  }

  /** Whether some started program is still with the driver. */
  get warming(): boolean {
    return this.pending.size > 0;
  }

  private finish(id: string, p: PendingProgram): EffectProgram | null {
    const gl = this.gl;
    this.pending.delete(id);
    const ok = gl.getProgramParameter(p.program, gl.LINK_STATUS);
    const log = ok ? '' : gl.getShaderInfoLog(p.fs) || gl.getProgramInfoLog(p.program) || 'erro de link';
    gl.deleteShader(p.vs);
    gl.deleteShader(p.fs);
    if (!ok) {
      gl.deleteProgram(p.program);
      return this.fail(id, log);
    }
    const built = effectProgram(gl, p.program, id);
    this.programs.set(id, built);
    return built;
  }

  private fail(id: string, message: string): null {
    this.failed.set(id, message);
    this.report(id, message);
    return null;
  }

  has(id: string): boolean {
    return this.programs.has(id);
  }

  /** Ids that could not be built, with why. */
  get failures(): ReadonlyMap<string, string> {
    return this.failed;
  }

  dispose(): void {
    for (const p of this.programs.values()) this.gl.deleteProgram(p.program);
    for (const p of this.pending.values()) {
      this.gl.deleteProgram(p.program);
      this.gl.deleteShader(p.vs);
      this.gl.deleteShader(p.fs);
    }
    this.programs.clear();
    this.pending.clear();
  }
}

/** Sends the packed values to `p` (in use). */
export function sendUniforms(gl: WebGLRenderingContext, p: EffectProgram, v: PackedUniforms): void {
  const u = p.uniforms;
  gl.uniform1fv(u.uTime, v.uTime);
  gl.uniform2fv(u.uResolution, v.uResolution);
  gl.uniform1fv(u.uBass, v.uBass);
  gl.uniform1fv(u.uMid, v.uMid);
  gl.uniform1fv(u.uTreble, v.uTreble);
  gl.uniform1fv(u.uVolume, v.uVolume);
  gl.uniform1fv(u.uIntensity, v.uIntensity);
  gl.uniform1fv(u.uSpeed, v.uSpeed);
  gl.uniform1fv(u.uHue, v.uHue);
  gl.uniform1fv(u.uReactivity, v.uReactivity);
  gl.uniform1iv(u.uColorMode, v.uColorMode);
  gl.uniform1fv(u.uBlend, v.uBlend);
  gl.uniform1fv(u.uZoom, v.uZoom);
  gl.uniform1fv(u.uWarp, v.uWarp);
  gl.uniform1fv(u.uKaleido, v.uKaleido);
  gl.uniform1fv(u.uComplexity, v.uComplexity);
  gl.uniform1fv(u.uSaturation, v.uSaturation);
  gl.uniform1fv(u.uContrast, v.uContrast);
  gl.uniform1fv(u.uExposure, v.uExposure);
  const pal = paletteForm(v.uColorMode[0]);
  gl.uniform3fv(u.uPalPhase, pal.phase);
  gl.uniform3fv(u.uPalAdd, pal.add);
  gl.uniform2fv(u.uPalForm, pal.form);
  gl.uniform3fv(u.uPalRamp0, pal.ramp[0]);
  gl.uniform3fv(u.uPalRamp1, pal.ramp[1]);
  gl.uniform3fv(u.uPalRamp2, pal.ramp[2]);
  gl.uniform3fv(u.uPalRamp3, pal.ramp[3]);
  gl.uniform3fv(u.uPalRamp4, pal.ramp[4]);
  if (p.frame) sendFrameConstants(gl, p.frame, v);
}

const scratch = new PackedUniforms();

/** Sends a record of values to `p` (in use); outside the frame loop, which keeps its own packed copy. */
export function applyUniforms(gl: WebGLRenderingContext, p: EffectProgram, v: UniformValues): void {
  sendUniforms(gl, p, packUniforms(v, scratch));
}
