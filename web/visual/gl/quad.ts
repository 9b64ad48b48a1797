// The quad every pass draws: two triangles covering clip space, and the vertex stage that
// passes them through.

/** The shared vertex stage: the six-vertex quad covering clip space. */
export const QUAD_VERTEX_SHADER = `attribute vec2 aPos;
void main() { gl_Position = vec4(aPos, 0.0, 1.0); }
`;
export const QUAD_VERTICES = new Float32Array([-1, -1, 1, -1, -1, 1, -1, 1, 1, -1, 1, 1]);
