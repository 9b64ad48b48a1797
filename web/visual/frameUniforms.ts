// What an effect's frame-constants module provides: the uniforms of its own that its GLSL
// declares, and how they are worked out once a frame from the shared ones.
import type { PackedUniforms } from './packedUniforms';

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
