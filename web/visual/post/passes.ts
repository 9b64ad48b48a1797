// The rack's programs: one per GLSL file here, each with its uniform locations looked up once.
import { TEXTURE_VERTEX_SHADER } from '../compositor';
import { FloatUniforms } from '../floatUniforms';
import { linkProgram } from '../gl/program';
import crtSource from './crt.glsl?raw';
import dirtySource from './dirty.glsl?raw';
import enhancerSource from './enhancer.glsl?raw';
import feedbackSource from './feedback.glsl?raw';
import hashSource from './hash.glsl?raw';
import mixerSource from './mixer.glsl?raw';

/** Puts `hash.glsl` after the precision line of a pass that uses it. */
function withHash(source: string): string {
  const at = source.indexOf('precision highp float;');
  const end = at + 'precision highp float;'.length;
  return source.slice(0, end) + '\n' + hashSource + source.slice(end);
}

export const POST_SOURCES = {
  enhancer: enhancerSource,
  mixer: mixerSource,
  feedback: feedbackSource,
  dirty: dirtySource,
  crt: withHash(crtSource),
} as const;

/** Built on its first use: a pass the rack never runs costs no compile, at start or after a lost context. */
export class PostProgram<N extends string = never> {
  private built: WebGLProgram | null = null;
  /** Sampler locations, by name. */
  private readonly samplers: Record<string, WebGLUniformLocation | null> = {};
  /** The float uniforms `floats` named: write `p.u.name[i]`, then `send`. */
  private readonly floats: FloatUniforms<N>;

  constructor(
    private readonly gl: WebGLRenderingContext,
    private readonly fragment: string,
    floats: readonly N[] = [],
  ) {
    this.floats = new FloatUniforms(fragment, floats);
  }

  get program(): WebGLProgram {
    if (this.built) return this.built;
    const gl = this.gl;
    const program = linkProgram(gl, TEXTURE_VERTEX_SHADER, this.fragment);
    for (const m of this.fragment.matchAll(/^uniform\s+sampler2D\s+(\w+)\s*;/gm))
      this.samplers[m[1]] = gl.getUniformLocation(program, m[1]);
    this.floats.locate(gl, program);
    this.built = program;
    return program;
  }

  /** The float uniforms' values, one array per uniform, sent by `send`. */
  get u(): Readonly<Record<N, Float32Array>> {
    return this.floats.u;
  }

  use(): void {
    this.gl.useProgram(this.program);
  }

  /** Binds `texture` to unit `unit` for sampler `name`. */
  texture(name: string, unit: number, texture: WebGLTexture): void {
    const gl = this.gl;
    gl.activeTexture(gl.TEXTURE0 + unit);
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.uniform1i(this.samplers[name], unit);
  }

  /** Sends the float uniforms (the program is in use). */
  send(): void {
    this.floats.send(this.gl);
  }

  dispose(): void {
    if (this.built) this.gl.deleteProgram(this.built);
    this.built = null;
  }
}
