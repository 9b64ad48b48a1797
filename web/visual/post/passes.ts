// The rack's programs: one per GLSL file here, each with its uniform locations looked up once.
import { TEXTURE_VERTEX_SHADER } from '../compositor';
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

export class PostProgram {
  readonly program: WebGLProgram;
  readonly u: Record<string, WebGLUniformLocation | null> = {};

  constructor(
    private readonly gl: WebGLRenderingContext,
    fragment: string,
  ) {
    this.program = linkProgram(gl, TEXTURE_VERTEX_SHADER, fragment);
    // every uniform the text declares
    for (const m of fragment.matchAll(/^uniform\s+\w+\s+(\w+)\s*;/gm)) this.u[m[1]] = gl.getUniformLocation(this.program, m[1]);
  }

  use(): void {
    this.gl.useProgram(this.program);
  }

  /** Binds `texture` to unit `unit` for sampler `name`. */
  texture(name: string, unit: number, texture: WebGLTexture): void {
    const gl = this.gl;
    gl.activeTexture(gl.TEXTURE0 + unit);
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.uniform1i(this.u[name], unit);
  }

  f(name: string, v: number): void {
    this.gl.uniform1f(this.u[name], v);
  }

  dispose(): void {
    this.gl.deleteProgram(this.program);
  }
}
