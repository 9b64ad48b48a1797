// The media program: draws one media texture into a layer target with its fit and colour key.
import { TEXTURE_VERTEX_SHADER } from '../compositor';
import { FloatUniforms } from '../floatUniforms';
import { linkProgram } from '../gl/program';
import type { Layer } from '../../model/layers';
import source from './media.glsl?raw';

const GREEN: readonly number[] = [0, 1, 0];
const FLOATS = [
  'uResolution',
  'uMediaSize',
  'uFit',
  'uChroma',
  'uChromaColor',
  'uChromaThresh',
  'uChromaSmooth',
] as const;

export function fitIndex(fit: string | undefined): number {
  return fit === 'cover' ? 1 : fit === 'stretch' ? 2 : 0;
}

export class MediaPass {
  readonly program: WebGLProgram;
  private readonly uTex: WebGLUniformLocation | null;
  private readonly floats: FloatUniforms<(typeof FLOATS)[number]>;

  constructor(private readonly gl: WebGLRenderingContext) {
    this.program = linkProgram(gl, TEXTURE_VERTEX_SHADER, source);
    this.uTex = gl.getUniformLocation(this.program, 'uTex');
    this.floats = new FloatUniforms(source, FLOATS);
    this.floats.locate(gl, this.program);
  }

  /** Draws `texture` (natural size w×h) over the bound target of size tw×th. */
  draw(texture: WebGLTexture, w: number, h: number, tw: number, th: number, layer: Layer): void {
    const gl = this.gl;
    const u = this.floats.u;
    gl.useProgram(this.program);
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.uniform1i(this.uTex, 0);
    u.uResolution[0] = tw;
    u.uResolution[1] = th;
    u.uMediaSize[0] = w;
    u.uMediaSize[1] = h;
    u.uFit[0] = fitIndex(layer.fit);
    u.uChroma[0] = layer.chromaEnabled ? 1 : 0;
    // Green unless the layer names its own colour. The numbers are checked with typeof and
    // `x - x === 0` (finite): `??` and Number.isFinite on a number box it on every frame.
    const c = layer.chromaColor ?? GREEN;
    const key = u.uChromaColor;
    for (let i = 0; i < 3; i++) key[i] = typeof c[i] === 'number' ? c[i] : GREEN[i];
    const thresh = layer.chromaThreshold;
    u.uChromaThresh[0] = typeof thresh === 'number' && thresh - thresh === 0 ? thresh : 0.4;
    const smooth = layer.chromaSmooth;
    u.uChromaSmooth[0] = typeof smooth === 'number' && smooth - smooth === 0 ? smooth : 0.12;
    this.floats.send(gl);
    gl.drawArrays(gl.TRIANGLES, 0, 6);
  }

  dispose(): void {
    this.gl.deleteProgram(this.program);
  }
}
