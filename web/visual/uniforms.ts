// The engine clock and the per-frame mapping of the show parameters onto the effect uniforms.
import { colorModeIndex, DEFAULT_PARAMS, PARAM_RANGES, type ShowParams } from './params';
import type { UniformValues } from './programs';

export interface AudioFrame {
  bass: number;
  mid: number;
  treble: number;
  volume: number;
  spectrum: number[];
}

const SPEED_MIN = PARAM_RANGES.speed.min;
const SPEED_MAX = PARAM_RANGES.speed.max;

export const SILENT_AUDIO: Readonly<AudioFrame> = Object.freeze({
  bass: 0,
  mid: 0,
  treble: 0,
  volume: 0,
  spectrum: [],
});

/** The choreographed cut's four terms; at rest they change nothing. */
export interface TransitionTerms {
  zoom: number;
  hue: number;
  intensity: number;
  warp: number;
}

export const TRANSITION_AT_REST: Readonly<TransitionTerms> = Object.freeze({ zoom: 1, hue: 0, intensity: 1, warp: 0 });

/**
 * Phase clock: advanced by dt × speed, so speed changes never make the picture jump and
 * speed 0 freezes it. dt is capped at 0.1 s (long pauses) and is 0.016 s on the first frame.
 */
export class EngineClock {
  phase = 0;
  /** Seconds from the frame before to the last tick's. */
  dt = 0;
  private last: number | null = null;

  /**
   * Advances to `nowMs` at the speed of `params`; the step's seconds go to `dt`. Numbers stay
   * inside objects on the way in and out: one passed or returned bare is boxed on every frame.
   */
  tick(nowMs: number, params: { readonly speed?: number } | null | undefined): void {
    const dt = this.last === null ? 0.016 : Math.min(0.1, Math.max(0, (nowMs - this.last) / 1000));
    this.last = nowMs;
    this.dt = dt;
    // not `params?.speed ?? 1`: a nullish test on a number boxes it
    let speed = params && typeof params.speed === 'number' ? params.speed : 1;
    // held to the slider's range (NaN counts as 1): one second at a huge speed would leave the
    // phase where float uniforms can no longer move, freezing the picture for the rest of the show
    if (!(speed >= SPEED_MIN && speed <= SPEED_MAX))
      speed = speed > SPEED_MAX ? SPEED_MAX : speed < SPEED_MIN ? SPEED_MIN : 1;
    this.phase += dt * speed;
  }
}

export function effectUniforms(
  phase: number,
  width: number,
  height: number,
  params: ShowParams | null | undefined,
  audio: AudioFrame,
  tr: TransitionTerms = TRANSITION_AT_REST,
): UniformValues {
  return writeEffectUniforms(newEffectUniforms(), { phase }, width, height, params, audio, tr);
}

/**
 * A record with every field in place from the start: filled field by field from empty, V8 would
 * turn it into a dictionary and box each number written to it, every frame.
 */
export function newEffectUniforms(): UniformValues {
  return {
    uTime: 0,
    uResolution: [0, 0],
    uBass: 0,
    uMid: 0,
    uTreble: 0,
    uVolume: 0,
    uIntensity: 0,
    uSpeed: 0,
    uHue: 0,
    uReactivity: 0,
    uColorMode: 0,
    uBlend: 0,
    uZoom: 0,
    uWarp: 0,
    uKaleido: 0,
    uComplexity: 0,
    uSaturation: 0,
    uContrast: 0,
    uExposure: 0,
  };
}

/**
 * Fills `out` in place (the frame loop reuses one record) and returns it. The phase comes inside
 * an object (the engine clock): a number argument would be boxed on each call.
 */
export function writeEffectUniforms(
  out: UniformValues,
  clock: { readonly phase: number },
  width: number,
  height: number,
  params: ShowParams | null | undefined,
  audio: AudioFrame,
  tr: TransitionTerms = TRANSITION_AT_REST,
): UniformValues {
  const p = params ?? DEFAULT_PARAMS;
  out.uTime = clock.phase;
  out.uResolution[0] = width;
  out.uResolution[1] = height;
  out.uBass = audio.bass;
  out.uMid = audio.mid;
  out.uTreble = audio.treble;
  out.uVolume = audio.volume;
  out.uIntensity = p.intensity * tr.intensity;
  out.uSpeed = 1;
  out.uHue = p.hue + tr.hue;
  out.uReactivity = p.reactivity;
  out.uColorMode = colorModeIndex(p.colorMode);
  out.uBlend = p.blend;
  out.uZoom = p.zoom * tr.zoom;
  out.uWarp = Math.min(1, p.warp + tr.warp);
  out.uKaleido = p.kaleido;
  out.uComplexity = p.complexity;
  out.uSaturation = p.saturation;
  out.uContrast = p.contrast;
  out.uExposure = p.exposure;
  return out;
}
