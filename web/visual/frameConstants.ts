// Values an effect's pixels all share within a frame (orbits, a camera, colours that follow only
// the clock), worked out here once a frame and handed to the program as uniforms of its own.
// Software GL pays for every operation on every pixel, so a few trigonometric calls and palette
// look-ups per pixel cost more than the whole uniform upload.
import type { FrameConstants } from './frameUniforms';
import type { PackedUniforms } from './packedUniforms';

export type { FrameConstants, FrameUniform } from './frameUniforms';

// An effect with such values has a module beside its GLSL, ./effects/<id>.ts, whose default
// export is its FrameConstants; it is found by its file name, as the GLSL is.
const constantFiles = import.meta.glob('./effects/*.ts', { import: 'default', eager: true }) as Record<
  string,
  FrameConstants
>;

const BY_EFFECT: Readonly<Record<string, FrameConstants>> = Object.fromEntries(
  Object.entries(constantFiles).map(([path, constants]) => [path.replace(/^.*\/([^/]+)\.ts$/, '$1'), constants]),
);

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
