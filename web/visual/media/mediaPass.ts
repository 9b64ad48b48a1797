// The media program: draws one media texture into a layer target with its fit and colour key.
import { TEXTURE_VERTEX_SHADER } from '../compositor';
import { linkProgram } from '../programs';
import type { Layer } from '../layers';
import source from './media.glsl?raw';

const NAMES = ['uTex', 'uResolution', 'uMediaSize', 'uFit', 'uChroma', 'uChromaColor', 'uChromaThresh', 'uChromaSmooth'] as const;
const GREEN: readonly number[] = [0, 1, 0];

export function fitIndex(fit: string | undefined): number {
  return fit === 'cover' ? 1 : fit === 'stretch' ? 2 : 0;
}

export class MediaPass {
  readonly program: WebGLProgram;
  private readonly loc = {} as Record<(typeof NAMES)[number], WebGLUniformLocation | null>;

  constructor(private readonly gl: WebGLRenderingContext) {
    this.program = linkProgram(gl, TEXTURE_VERTEX_SHADER, source);
    for (const n of NAMES) this.loc[n] = gl.getUniformLocation(this.program, n);
  }

  /** Draws `texture` (natural size w×h) over the bound target of size tw×th. */
  draw(texture: WebGLTexture, w: number, h: number, tw: number, th: number, layer: Layer): void {
    const gl = this.gl;
    const l = this.loc;
    gl.useProgram(this.program);
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.uniform1i(l.uTex, 0);
    gl.uniform2f(l.uResolution, tw, th);
    gl.uniform2f(l.uMediaSize, w, h);
    gl.uniform1f(l.uFit, fitIndex(layer.fit));
    gl.uniform1f(l.uChroma, layer.chromaEnabled ? 1 : 0);
    const c = layer.chromaColor ?? GREEN;
    gl.uniform3f(l.uChromaColor, c[0] ?? 0, c[1] ?? 1, c[2] ?? 0);
    gl.uniform1f(l.uChromaThresh, finiteOr(layer.chromaThreshold, 0.4));
    gl.uniform1f(l.uChromaSmooth, finiteOr(layer.chromaSmooth, 0.12));
    gl.drawArrays(gl.TRIANGLES, 0, 6);
  }

  dispose(): void {
    this.gl.deleteProgram(this.program);
  }
}

function finiteOr(v: number | undefined, fallback: number): number {
  return typeof v === 'number' && Number.isFinite(v) ? v : fallback;
}
