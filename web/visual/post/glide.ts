// The rack's smoothing: every number glides towards its target with time constant `glide`,
// and a module switched off fades its amount out before it leaves the chain. The gliding
// numbers live in a Float64Array, so a frame's update stores no new number objects.
import { ANALOG_DEFAULTS, type AnalogRack } from '../analogRack';

type Key = keyof AnalogRack;
type Rec = Record<Key, unknown>;
export type GlidingKey = { [K in Key]: AnalogRack[K] extends number ? K : never }[Key];

// Far beyond every control's range, and far from where a difference of two goals overflows.
const MAX_GOAL = 1e6;
// The longest time constant the glide takes, whatever the record says (the desk offers 0.6 s).
const MAX_TAU = 10;

/** Numeric keys that glide (crtColorMode and glide itself are copied as they are). */
export const GLIDING_KEYS: readonly GlidingKey[] = (Object.keys(ANALOG_DEFAULTS) as Key[]).filter(
  (k): k is GlidingKey => typeof ANALOG_DEFAULTS[k] === 'number' && k !== 'crtColorMode' && k !== 'glide',
);
const COPIED_KEYS: readonly Key[] = (Object.keys(ANALOG_DEFAULTS) as Key[]).filter(
  (k) => !(GLIDING_KEYS as readonly Key[]).includes(k),
);
/** Where each gliding number sits in `SmoothedRack.values`. */
export const K: Readonly<Record<GlidingKey, number>> = Object.fromEntries(GLIDING_KEYS.map((k, i) => [k, i])) as Record<
  GlidingKey,
  number
>;

/** How far a frame moves: seconds since the last one (the engine clock is one). */
export interface FrameStep {
  readonly dt: number;
}

/** The value `key` glides to: module amounts (and the master mix) go to 0 while switched off. */
export function effectiveTarget(t: AnalogRack, key: GlidingKey): number {
  let v: unknown;
  switch (key) {
    case 'feedbackAmount':
      v = t.enabled && t.feedbackEnabled ? t.feedbackAmount : 0;
      break;
    case 'dirtyAmount':
      v = t.enabled && t.dirtyEnabled ? t.dirtyAmount : 0;
      break;
    case 'crtIntensity':
      v = t.enabled && t.crtEnabled ? t.crtIntensity : 0;
      break;
    case 'mix':
      v = t.enabled ? t.mix : 0;
      break;
    default:
      v = t[key];
  }
  // a value that is not a number (a stray remote patch) counts as the key's default; a huge one
  // is held far inside the float range, so no step between two goals can overflow into NaN
  if (typeof v !== 'number' || !Number.isFinite(v)) return ANALOG_DEFAULTS[key] as number;
  return Math.min(MAX_GOAL, Math.max(-MAX_GOAL, v));
}

export class SmoothedRack {
  /** The gliding numbers, in GLIDING_KEYS order (index them with `K`). */
  readonly values = new Float64Array(GLIDING_KEYS.length);
  /** Where each number glides to, read from the target record once per new record. */
  private readonly goals = new Float64Array(GLIDING_KEYS.length);
  private aimedAt: AnalogRack | null = null;
  private tau = 0;
  /** Switches, modes and the copied keys (its gliding numbers are not kept up to date). */
  readonly flags: AnalogRack;

  constructor(target: AnalogRack) {
    this.flags = { ...target };
    this.settle(target);
  }

  /** The smoothed value of `key` (the frame loop reads `values[K.key]`: no number leaves as a return value). */
  n(key: GlidingKey): number {
    return this.values[K[key]];
  }

  /** Jumps to where the glide towards `t` would end. */
  settle(t: AnalogRack): void {
    this.aim(t);
    this.values.set(this.goals);
    this.derive(t);
  }

  /**
   * One frame of `step.dt` seconds towards `t`. A record is read when it is first seen (reading
   * its numbers by key would box each one every frame): new values come as a new record. The
   * time comes inside an object, as a number argument would be boxed on each call.
   */
  step(t: AnalogRack, step: FrameStep): void {
    if (t !== this.aimedAt) this.aim(t);
    const tau = this.tau;
    const rate = tau < 0.005 ? 1 : 1 - Math.exp(-step.dt / tau);
    const v = this.values;
    const g = this.goals;
    for (let i = 0; i < v.length; i++) v[i] = Math.abs(g[i] - v[i]) < 0.0005 ? g[i] : v[i] + (g[i] - v[i]) * rate;
    this.derive(t);
  }

  private aim(t: AnalogRack): void {
    this.aimedAt = t;
    for (let i = 0; i < GLIDING_KEYS.length; i++) this.goals[i] = effectiveTarget(t, GLIDING_KEYS[i]);
    // NaN would make every value NaN, Infinity would freeze them: both count as no glide
    this.tau = typeof t.glide === 'number' && Number.isFinite(t.glide) ? Math.min(MAX_TAU, Math.max(0, t.glide)) : 0;
    const f = this.flags as Rec;
    for (let i = 0; i < COPIED_KEYS.length; i++) f[COPIED_KEYS[i]] = (t as Rec)[COPIED_KEYS[i]];
  }

  /** A module takes part while it is switched on or its amount has not yet faded out. */
  private derive(t: AnalogRack): void {
    const c = this.flags;
    const v = this.values;
    c.enabled = !!t.enabled || v[K.mix] > 0.002;
    c.feedbackEnabled = !!t.feedbackEnabled || v[K.feedbackAmount] > 0.002;
    c.dirtyEnabled = !!t.dirtyEnabled || v[K.dirtyAmount] > 0.002;
    c.crtEnabled = !!t.crtEnabled || v[K.crtIntensity] > 0.002;
  }

  /** The whole smoothed record (allocates; for tests and inspection, not the frame loop). */
  snapshot(): AnalogRack {
    const out = { ...this.flags } as Rec;
    for (let i = 0; i < GLIDING_KEYS.length; i++) out[GLIDING_KEYS[i]] = this.values[i];
    return out as AnalogRack;
  }
}

/** The settled state for target `t`: where the glide would end. */
export function settledRack(t: AnalogRack): AnalogRack {
  return new SmoothedRack(t).snapshot();
}
