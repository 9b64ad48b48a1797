// One draw's shared uniforms: as plain values, and packed into kept typed arrays the frame loop
// fills in place and hands to the driver.

/** Values of the 19 uniforms for one draw (the palette's four follow from uColorMode). */
export interface UniformValues {
  uTime: number;
  uResolution: [number, number];
  uBass: number;
  uMid: number;
  uTreble: number;
  uVolume: number;
  uIntensity: number;
  uSpeed: number;
  uHue: number;
  uReactivity: number;
  uColorMode: number;
  uBlend: number;
  uZoom: number;
  uWarp: number;
  uKaleido: number;
  uComplexity: number;
  uSaturation: number;
  uContrast: number;
  uExposure: number;
}

/**
 * The uniforms of one frame as the driver gets them: one kept typed array per uniform, sent with
 * the vector calls (a number handed to uniform1f from optimised code is boxed into a new heap
 * object on every call; a kept array is not).
 */
export class PackedUniforms {
  readonly uTime = new Float32Array(1);
  readonly uResolution = new Float32Array(2);
  readonly uBass = new Float32Array(1);
  readonly uMid = new Float32Array(1);
  readonly uTreble = new Float32Array(1);
  readonly uVolume = new Float32Array(1);
  readonly uIntensity = new Float32Array(1);
  readonly uSpeed = new Float32Array(1);
  readonly uHue = new Float32Array(1);
  readonly uReactivity = new Float32Array(1);
  readonly uColorMode = new Int32Array(1);
  readonly uBlend = new Float32Array(1);
  readonly uZoom = new Float32Array(1);
  readonly uWarp = new Float32Array(1);
  readonly uKaleido = new Float32Array(1);
  readonly uComplexity = new Float32Array(1);
  readonly uSaturation = new Float32Array(1);
  readonly uContrast = new Float32Array(1);
  readonly uExposure = new Float32Array(1);
}

/** Copies `v` into `out`, in place. */
export function packUniforms(v: UniformValues, out: PackedUniforms): PackedUniforms {
  out.uTime[0] = v.uTime;
  out.uResolution[0] = v.uResolution[0];
  out.uResolution[1] = v.uResolution[1];
  out.uBass[0] = v.uBass;
  out.uMid[0] = v.uMid;
  out.uTreble[0] = v.uTreble;
  out.uVolume[0] = v.uVolume;
  out.uIntensity[0] = v.uIntensity;
  out.uSpeed[0] = v.uSpeed;
  out.uHue[0] = v.uHue;
  out.uReactivity[0] = v.uReactivity;
  out.uColorMode[0] = v.uColorMode;
  out.uBlend[0] = v.uBlend;
  out.uZoom[0] = v.uZoom;
  out.uWarp[0] = v.uWarp;
  out.uKaleido[0] = v.uKaleido;
  out.uComplexity[0] = v.uComplexity;
  out.uSaturation[0] = v.uSaturation;
  out.uContrast[0] = v.uContrast;
  out.uExposure[0] = v.uExposure;
  return out;
}
