// The effect programs' rot3(yaw, pitch) worked out on the CPU, for cameras set once a frame.

/**
 * rot3(yaw, pitch): a turn by `angles[0]` about y times a tilt by `angles[1]` about z, written
 * to `out` column by column as uniformMatrix3fv takes it. The angles come in a kept array: a
 * fractional number handed to a call that is not inlined is boxed into a new heap object.
 */
export function rot3Into(angles: Float64Array, out: Float32Array): void {
  const cy = Math.cos(angles[0]);
  const sy = Math.sin(angles[0]);
  const cp = Math.cos(angles[1]);
  const sp = Math.sin(angles[1]);
  out[0] = cy * cp;
  out[1] = -sp;
  out[2] = -sy * cp;
  out[3] = cy * sp;
  out[4] = cp;
  out[5] = -sy * sp;
  out[6] = sy;
  out[7] = 0;
  out[8] = cy;
}
