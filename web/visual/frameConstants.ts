// Values an effect's pixels all share within a frame (orbits, a camera, colours that follow only
// the clock), worked out here once a frame and handed to the program as uniforms of its own.
// Software GL pays for every operation on every pixel, so a few trigonometric calls and palette
// look-ups per pixel cost more than the whole uniform upload.
import cordilheira from './effects/cordilheira';
import enxameCromado from './effects/enxame-cromado';
import particles from './effects/particles';
import liquid3d from './effects/liquid-3d';
import type { PackedUniforms } from './programs';

export interface FrameUniform {
  /** The name the effect's GLSL declares. */
  name: string;
  /** vec3 or vec4 (or an array of them), or mat3. */
  kind: 'vec3' | 'vec4' | 'mat3';
  /** Number of floats. */
  size: number;
}

export interface FrameConstants {
  uniforms: readonly FrameUniform[];
  /** Fills `out` (one array per uniform, in order) from this frame's shared uniforms. */
  compute(u: PackedUniforms, out: readonly Float32Array[]): void;
}

const BY_EFFECT: Readonly<Record<string, FrameConstants>> = {
  cordilheira,
  'enxame-cromado': enxameCromado,
  particles,
  'liquid-3d': liquid3d,
};

export function frameConstantsOf(id: string): FrameConstants | null {
  return BY_EFFECT[id] ?? null;
}

/** A program's own uniforms with kept arrays, so a frame allocates nothing. */
export interface BoundFrameConstants {
  constants: FrameConstants;
  locations: (WebGLUniformLocation | null)[];
  values: Float32Array[];
}

export function bindFrameConstants(
  gl: WebGLRenderingContext,
  program: WebGLProgram,
  constants: FrameConstants,
): BoundFrameConstants {
  return {
    constants,
    locations: constants.uniforms.map((u) => gl.getUniformLocation(program, u.name)),
    values: constants.uniforms.map((u) => new Float32Array(u.size)),
  };
}

export function sendFrameConstants(gl: WebGLRenderingContext, b: BoundFrameConstants, u: PackedUniforms): void {
  b.constants.compute(u, b.values);
  const defs = b.constants.uniforms;
  for (let i = 0; i < defs.length; i++) {
    const kind = defs[i].kind;
    if (kind === 'mat3') gl.uniformMatrix3fv(b.locations[i], false, b.values[i]);
    else if (kind === 'vec4') gl.uniform4fv(b.locations[i], b.values[i]);
    else gl.uniform3fv(b.locations[i], b.values[i]);
  }
}
