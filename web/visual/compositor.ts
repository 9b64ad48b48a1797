// Compositing and output passes shared by the renderer: the blend stack of up to four layer
// textures, and the plain copy of a texture to the screen.
import type { KeystoneCorners } from '../model/keystone';
import { applyKeystone, KEYSTONE_VERTEX_SHADER, keystoneLocations, type KeystoneLocations } from './keystoneStage';
import { linkProgram } from './gl/program';

export const TEXTURE_VERTEX_SHADER = `attribute vec2 aPos;
varying vec2 vUv;
void main() {
  vUv = aPos * 0.5 + 0.5;
  gl_Position = vec4(aPos, 0.0, 1.0);
}
`;

export const COMPOSITE_FRAGMENT_SHADER = `precision highp float;
varying vec2 vUv;
uniform sampler2D uLayer0;
uniform sampler2D uLayer1;
uniform sampler2D uLayer2;
uniform sampler2D uLayer3;
uniform vec4 uEnabled;
uniform vec4 uOpacity;
uniform vec4 uMode;

vec3 blendMode(float m, vec3 b, vec3 l) {
  if (m < 0.5) return l;
  if (m < 1.5) return b + l;
  if (m < 2.5) return 1.0 - (1.0 - b) * (1.0 - l);
  if (m < 3.5) return b * l;
  if (m < 4.5) return mix(2.0 * b * l, 1.0 - 2.0 * (1.0 - b) * (1.0 - l), step(0.5, b));
  if (m < 5.5) return abs(b - l);
  if (m < 6.5) return mix(2.0 * b * l, 1.0 - 2.0 * (1.0 - b) * (1.0 - l), step(0.5, l));
  if (m < 7.5) return max(b, l);
  return min(b, l);
}

vec3 layer(vec3 acc, sampler2D s, float enabled, float opacity, float mode) {
  if (enabled < 0.5) return acc;
  vec4 tex = texture2D(s, vUv);
  return mix(acc, blendMode(mode, acc, tex.rgb), opacity * tex.a);
}

void main() {
  vec3 acc = vec3(0.0);
  acc = layer(acc, uLayer0, uEnabled.x, uOpacity.x, uMode.x);
  acc = layer(acc, uLayer1, uEnabled.y, uOpacity.y, uMode.y);
  acc = layer(acc, uLayer2, uEnabled.z, uOpacity.z, uMode.z);
  acc = layer(acc, uLayer3, uEnabled.w, uOpacity.w, uMode.w);
  gl_FragColor = vec4(clamp(acc, 0.0, 1.0), 1.0);
}
`;

export const COPY_FRAGMENT_SHADER = `precision highp float;
varying vec2 vUv;
uniform sampler2D uTex;
void main() { gl_FragColor = vec4(texture2D(uTex, vUv).rgb, 1.0); }
`;

export interface CompositeSlot {
  texture: WebGLTexture;
  enabled: boolean;
  opacity: number;
  blend: number;
}

const COMPOSITE_UNIFORMS = ['uLayer0', 'uLayer1', 'uLayer2', 'uLayer3', 'uEnabled', 'uOpacity', 'uMode'];

/** The blend stack, drawn through the plain vertex stage or, when mapping, the keystone stage (built on first mapping). */
export class CompositePass {
  readonly program: WebGLProgram;
  private mapped: {
    program: WebGLProgram;
    loc: Record<string, WebGLUniformLocation | null>;
    corners: KeystoneLocations;
  } | null = null;
  private readonly loc: Record<string, WebGLUniformLocation | null> = {};
  // reused every frame
  private readonly enabled = new Float32Array(4);
  private readonly opacity = new Float32Array(4);
  private readonly mode = new Float32Array(4);

  constructor(private readonly gl: WebGLRenderingContext) {
    this.program = linkProgram(gl, TEXTURE_VERTEX_SHADER, COMPOSITE_FRAGMENT_SHADER);
    for (const n of COMPOSITE_UNIFORMS) this.loc[n] = gl.getUniformLocation(this.program, n);
  }

  private mappedStage() {
    if (this.mapped) return this.mapped;
    const gl = this.gl;
    const program = linkProgram(gl, KEYSTONE_VERTEX_SHADER, COMPOSITE_FRAGMENT_SHADER);
    const loc: Record<string, WebGLUniformLocation | null> = {};
    for (const n of COMPOSITE_UNIFORMS) loc[n] = gl.getUniformLocation(program, n);
    this.mapped = { program, loc, corners: keystoneLocations(gl, program) };
    return this.mapped;
  }

  /**
   * Draws the quad; `slots` has four entries (unused slots point at layer 0, disabled). With
   * `keystone`, the picture lands inside those corners and the rest keeps the target's clear colour.
   */
  draw(slots: CompositeSlot[], keystone: KeystoneCorners | null = null): void {
    const gl = this.gl;
    const mapped = keystone ? this.mappedStage() : null;
    const loc = mapped ? mapped.loc : this.loc;
    gl.useProgram(mapped ? mapped.program : this.program);
    if (mapped && keystone) applyKeystone(gl, mapped.corners, keystone);
    for (let i = 0; i < 4; i++) {
      gl.activeTexture(gl.TEXTURE0 + i);
      gl.bindTexture(gl.TEXTURE_2D, slots[i].texture);
      gl.uniform1i(loc[COMPOSITE_UNIFORMS[i]], i);
      this.enabled[i] = slots[i].enabled ? 1 : 0;
      this.opacity[i] = slots[i].opacity;
      this.mode[i] = slots[i].blend;
    }
    gl.uniform4fv(loc.uEnabled, this.enabled);
    gl.uniform4fv(loc.uOpacity, this.opacity);
    gl.uniform4fv(loc.uMode, this.mode);
    gl.drawArrays(gl.TRIANGLES, 0, 6);
  }

  dispose(): void {
    this.gl.deleteProgram(this.program);
    if (this.mapped) this.gl.deleteProgram(this.mapped.program);
    this.mapped = null;
  }
}

export class CopyPass {
  readonly program: WebGLProgram;
  private readonly uTex: WebGLUniformLocation | null;

  constructor(private readonly gl: WebGLRenderingContext) {
    this.program = linkProgram(gl, TEXTURE_VERTEX_SHADER, COPY_FRAGMENT_SHADER);
    this.uTex = gl.getUniformLocation(this.program, 'uTex');
  }

  draw(texture: WebGLTexture): void {
    const gl = this.gl;
    gl.useProgram(this.program);
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.uniform1i(this.uTex, 0);
    gl.drawArrays(gl.TRIANGLES, 0, 6);
  }

  dispose(): void {
    this.gl.deleteProgram(this.program);
  }
}
