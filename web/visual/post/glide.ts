// The rack's smoothing: every number glides towards its target with time constant `glide`,
// and a module switched off fades its amount out before it leaves the chain.
import { ANALOG_DEFAULTS, type AnalogRack } from '../analogRack';

type Key = keyof AnalogRack;
type Rec = Record<Key, unknown>;

/** Numeric keys that glide (crtColorMode and glide itself are copied as they are). */
export const GLIDING_KEYS: readonly Key[] = (Object.keys(ANALOG_DEFAULTS) as Key[]).filter(
  (k) => typeof ANALOG_DEFAULTS[k] === 'number' && k !== 'crtColorMode' && k !== 'glide',
);
const COPIED_KEYS: readonly Key[] = (Object.keys(ANALOG_DEFAULTS) as Key[]).filter((k) => !GLIDING_KEYS.includes(k));

/** The value `key` glides to: module amounts (and the master mix) go to 0 while switched off. */
export function effectiveTarget(t: AnalogRack, key: Key): unknown {
  switch (key) {
    case 'feedbackAmount':
      return t.enabled && t.feedbackEnabled ? t.feedbackAmount : 0;
    case 'dirtyAmount':
      return t.enabled && t.dirtyEnabled ? t.dirtyAmount : 0;
    case 'crtIntensity':
      return t.enabled && t.crtEnabled ? t.crtIntensity : 0;
    case 'mix':
      return t.enabled ? t.mix : 0;
    default:
      return t[key];
  }
}

/** A module takes part while it is switched on or its amount has not yet faded out. */
function deriveSwitches(c: AnalogRack, t: AnalogRack): void {
  c.enabled = !!t.enabled || c.mix > 0.002;
  c.feedbackEnabled = !!t.feedbackEnabled || c.feedbackAmount > 0.002;
  c.dirtyEnabled = !!t.dirtyEnabled || c.dirtyAmount > 0.002;
  c.crtEnabled = !!t.crtEnabled || c.crtIntensity > 0.002;
}

/** The settled state for target `t`: where the glide would end. */
export function settledRack(t: AnalogRack): AnalogRack {
  const c = { ...t };
  for (const k of GLIDING_KEYS) (c as Rec)[k] = effectiveTarget(t, k);
  deriveSwitches(c, t);
  return c;
}

/** Moves `c` towards `t` by one frame of `dt` seconds, in place. */
export function glideStep(c: AnalogRack, t: AnalogRack, dt: number): void {
  const tau = Math.max(0, typeof t.glide === 'number' ? t.glide : 0);
  const rate = tau < 0.005 ? 1 : 1 - Math.exp(-dt / tau);
  const cr = c as Rec;
  for (let i = 0; i < COPIED_KEYS.length; i++) cr[COPIED_KEYS[i]] = (t as Rec)[COPIED_KEYS[i]];
  for (let i = 0; i < GLIDING_KEYS.length; i++) {
    const k = GLIDING_KEYS[i];
    const target = effectiveTarget(t, k);
    const now = cr[k];
    if (typeof target !== 'number' || typeof now !== 'number' || !Number.isFinite(now)) cr[k] = target;
    else cr[k] = Math.abs(target - now) < 0.0005 ? target : now + (target - now) * rate;
  }
  deriveSwitches(c, t);
}
