// The colour modes' palettes as the effect programs take them: looked up here once a frame and
// handed over as uniforms, so `palette()` in the shaders is a few operations instead of a chain
// of branches on the mode (which software GL runs through in full on every call).
// Each mode is a cosine wave, 0.5 + 0.5 cos(6.2831 (scale t + phase) + add), or a ramp through
// five evenly spaced stops.

export interface PaletteForm {
  /** Uniform values: uPalPhase, uPalAdd (vec3), uPalForm (x: wave scale, y: 1 for a ramp). */
  phase: Float32Array;
  add: Float32Array;
  form: Float32Array;
  /** uPalRamp0..4 (vec3): the first stop, then the step to each next stop. */
  ramp: readonly Float32Array[];
}

type V3 = [number, number, number];

function wave(scale: number, phase: V3, add: V3 = [0, 0, 0]): PaletteForm {
  return {
    phase: new Float32Array(phase),
    add: new Float32Array(add),
    form: new Float32Array([scale, 0]),
    ramp: [0, 1, 2, 3, 4].map(() => new Float32Array(3)),
  };
}

function ramp(...stops: V3[]): PaletteForm {
  const steps = stops.map((c, k) => (k === 0 ? c : c.map((v, i) => v - stops[k - 1][i])));
  return {
    phase: new Float32Array(3),
    add: new Float32Array(3),
    form: new Float32Array([1, 1]),
    ramp: steps.map((v) => new Float32Array(v)),
  };
}

/** Mono, and the form of any index without a palette of its own. */
export const MONO_FORM: PaletteForm = wave(1, [0, 0, 0]);

/** Palette forms by colour-mode index (see COLOR_PALETTES). */
export const PALETTE_FORMS: readonly PaletteForm[] = [
  wave(1, [0, 0.33, 0.67]),
  ramp([0, 0, 0], [0.48, 0, 0], [1, 0.27, 0], [1, 0.84, 0], [1, 1, 1]),
  ramp([0, 0.1, 0.2], [0, 0.4, 0.8], [0, 0.8, 1], [0.68, 0.96, 1], [1, 1, 1]),
  wave(1.3, [0, 0.2, 0.5], [0, 0.6, 1]),
  MONO_FORM,
  ramp([0.05, 0, 0.15], [0.6, 0, 0.8], [1, 0, 0.85], [0, 0.9, 1], [1, 0.95, 1]),
  wave(1, [0.9, 0.55, 0.15]),
  ramp([0.1, 0, 0.3], [0.3, 0, 0.7], [0.9, 0.1, 0.3], [1, 0.75, 0], [1, 1, 1]),
  ramp([0, 0.05, 0], [0, 0.3, 0.05], [0.4, 0.9, 0], [0.9, 1, 0.2], [1, 1, 1]),
  ramp([0.1, 0, 0.2], [0.8, 0.1, 0.3], [1, 0.4, 0.1], [1, 0.8, 0.3], [1, 0.95, 0.85]),
  ramp([0, 0.08, 0.15], [0.1, 0.35, 0.6], [0.5, 0.8, 1], [0.85, 0.95, 1], [1, 1, 1]),
];

export function paletteForm(mode: number): PaletteForm {
  return PALETTE_FORMS[mode] ?? MONO_FORM;
}

/**
 * `palette(t)` of the effect programs, evaluated here for colours that change only with time:
 * the colour at each of `positions` under `form` with the hue shift `hue[0]`, written to `out`
 * `stride` floats apart (3 for an array of vec3, 4 to leave each vec4's last float free). For the frame loop: numbers go in and out through kept arrays, since a
 * fractional number handed to a call that is not inlined is boxed into a new heap object.
 */
export function palettesInto(
  form: PaletteForm,
  hue: Float32Array,
  positions: Float64Array,
  out: Float32Array,
  stride = 3,
): void {
  const ramp = form.form[1] > 0.5;
  const r = form.ramp;
  for (let k = 0; k < positions.length; k++) {
    let x = positions[k] + hue[0];
    x -= Math.floor(x);
    const at = stride * k;
    if (ramp) {
      const s = 4 * x;
      const w1 = Math.min(Math.max(s, 0), 1);
      const w2 = Math.min(Math.max(s - 1, 0), 1);
      const w3 = Math.min(Math.max(s - 2, 0), 1);
      const w4 = Math.min(Math.max(s - 3, 0), 1);
      for (let c = 0; c < 3; c++) out[at + c] = r[0][c] + r[1][c] * w1 + r[2][c] * w2 + r[3][c] * w3 + r[4][c] * w4;
    } else {
      for (let c = 0; c < 3; c++)
        out[at + c] = 0.5 + 0.5 * Math.cos(6.2831 * (form.form[0] * x + form.phase[c]) + form.add[c]);
    }
  }
}
