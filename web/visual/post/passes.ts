// The rack's programs: one per GLSL file here, each with its uniform locations looked up once.
import { TEXTURE_VERTEX_SHADER } from '../compositor';
import { FloatUniforms } from '../floatUniforms';
import { linkProgram } from '../programs';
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

export class PostProgram<N extends string = never> {
  readonly program: WebGLProgram;
  /** Sampler locations, by name. */
  private readonly samplers: Record<string, WebGLUniformLocation | null> = {};
  /** The float uniforms `floats` named: write `p.u.name[i]`, then `send`. */
  private readonly floats: FloatUniforms<N>;

  constructor(
    private readonly gl: WebGLRenderingContext,
    fragment: string,
    floats: readonly N[] = [],
  ) {
    this.program = linkProgram(gl, TEXTURE_VERTEX_SHADER, fragment);
    for (const m of fragment.matchAll(/^uniform\s+sampler2D\s+(\w+)\s*;/gm)) this.samplers[m[1]] = gl.getUniformLocation(this.program, m[1]);
    this.floats = new FloatUniforms(gl, this.program, fragment, floats);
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
    this.floats.send();
  }

  dispose(): void {
    this.gl.deleteProgram(this.program);
  }
}
