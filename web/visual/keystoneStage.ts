// Projection mapping: the vertex stage that moves the picture's four corners onto the handles
// the operator dragged, so the picture lines up with a surface the projector hits at an angle.
import type { Corner, KeystoneCorners } from '../model/keystone';

/**
 * The quad's unit position (u, v), v = 0 at the picture's top, goes to
 * mix(mix(TL, TR, u), mix(BL, BR, u), v). The vertices are the shared quad's, so the picture
 * is split into the same two triangles every other pass draws (along the diagonal from the
 * top-left to the bottom-right corner) and mapped affinely within each.
 */
export const KEYSTONE_VERTEX_SHADER = `attribute vec2 aPos;
uniform vec2 uTL;
uniform vec2 uTR;
uniform vec2 uBL;
uniform vec2 uBR;
varying vec2 vUv;
void main() {
  vUv = aPos * 0.5 + 0.5;
  float u = vUv.x;
  float v = 1.0 - vUv.y;
  vec2 p = mix(mix(uTL, uTR, u), mix(uBL, uBR, u), v);
  gl_Position = vec4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, 0.0, 1.0);
}
`;

export interface KeystoneLocations {
  tl: WebGLUniformLocation | null;
  tr: WebGLUniformLocation | null;
  bl: WebGLUniformLocation | null;
  br: WebGLUniformLocation | null;
}

export function keystoneLocations(gl: WebGLRenderingContext, program: WebGLProgram): KeystoneLocations {
  return {
    tl: gl.getUniformLocation(program, 'uTL'),
    tr: gl.getUniformLocation(program, 'uTR'),
    bl: gl.getUniformLocation(program, 'uBL'),
    br: gl.getUniformLocation(program, 'uBR'),
  };
}

/** Sets the corner uniforms of a program built on the keystone stage (the program is in use). */
/** Kept for `applyKeystone`: numbers handed to uniform2f would be boxed on every frame, a kept array is not. */
const corner = new Float32Array(2);

function sendCorner(gl: WebGLRenderingContext, loc: WebGLUniformLocation | null, c: Corner): void {
  corner[0] = c[0];
  corner[1] = c[1];
  gl.uniform2fv(loc, corner);
}

export function applyKeystone(gl: WebGLRenderingContext, loc: KeystoneLocations, k: KeystoneCorners): void {
  sendCorner(gl, loc.tl, k.tl);
  sendCorner(gl, loc.tr, k.tr);
  sendCorner(gl, loc.bl, k.bl);
  sendCorner(gl, loc.br, k.br);
}
