// Float uniforms written in place and sent with the vector forms of uniform*. A number handed to
// uniform1f from optimised code is boxed into a new heap object on every call; a typed array
// kept for the program's life is not, so a frame sends its values without allocating.

const SIZES: Readonly<Record<string, number>> = { float: 1, vec2: 2, vec3: 3, vec4: 4 };

/** Sizes of the float uniforms a GLSL text declares (`uniform vec3 uGain;` → uGain: 3). */
export function declaredFloatUniforms(source: string): Map<string, number> {
  const out = new Map<string, number>();
  for (const m of source.matchAll(/^\s*uniform\s+(?:(?:lowp|mediump|highp)\s+)?(\w+)\s+(\w+)\s*;/gm)) {
    const size = SIZES[m[1]];
    if (size) out.set(m[2], size);
  }
  return out;
}

export class FloatUniforms<N extends string> {
  /** One array per uniform, of its size: write the values here, then `send`. */
  readonly u: Readonly<Record<N, Float32Array>>;
  private readonly names: readonly N[];
  private readonly arrays: Float32Array[] = [];
  private locations: (WebGLUniformLocation | null)[] = [];

  /** `names` must each be a float, vec2, vec3 or vec4 uniform of `source` (the program's text). */
  constructor(source: string, names: readonly N[]) {
    const sizes = declaredFloatUniforms(source);
    const u = {} as Record<N, Float32Array>;
    for (const name of names) {
      const size = sizes.get(name);
      if (!size) throw new Error(`WebGL: "${name}" is not a float uniform of this program`);
      u[name] = new Float32Array(size);
      this.arrays.push(u[name]);
    }
    this.names = names;
    this.u = u;
  }

  /** Looks the locations up in `program` (built from the text; again after a lost context). */
  locate(gl: WebGLRenderingContext, program: WebGLProgram): void {
    this.locations = this.names.map((name) => gl.getUniformLocation(program, name));
  }

  /** Sends every value to the program in use. */
  send(gl: WebGLRenderingContext): void {
    const locations = this.locations;
    for (let i = 0; i < this.arrays.length; i++) {
      const a = this.arrays[i];
      const loc = locations[i];
      switch (a.length) {
        case 1:
          gl.uniform1fv(loc, a);
          break;
        case 2:
          gl.uniform2fv(loc, a);
          break;
        case 3:
          gl.uniform3fv(loc, a);
          break;
        default:
          gl.uniform4fv(loc, a);
      }
    }
  }
}
