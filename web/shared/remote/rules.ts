// The pieces a received document is checked with. A rule takes any value and gives back a
// clean copy of it, or undefined when the value is not acceptable (JSON has no undefined, so it
// can only mean "drop this"). Records read their own members only, and only the members their
// shape names; lists and maps stop at their bound without looking further; numbers come out
// finite and inside their range.

export type Rule<T = unknown> = (v: unknown) => T | undefined;

const own = (o: object, k: string) => Object.prototype.hasOwnProperty.call(o, k);

export const isRecord = (v: unknown): v is Record<string, unknown> =>
  v !== null && typeof v === 'object' && !Array.isArray(v);

/** A finite number held to min..max (rounded when `integer`); anything else is dropped. */
export function number(min: number, max: number, integer = false): Rule<number> {
  return (v) => {
    if (typeof v !== 'number' || !Number.isFinite(v)) return undefined;
    const n = Math.min(max, Math.max(min, integer ? Math.round(v) : v));
    // -0 reads as 0 in JSON; keep it that way here too
    return n === 0 ? 0 : n;
  };
}

export const bool: Rule<boolean> = (v) => (typeof v === 'boolean' ? v : undefined);

/** A text of at most `max` characters (`nonEmpty`: at least one). */
export function text(max: number, nonEmpty = false): Rule<string> {
  return (v) => (typeof v === 'string' && v.length <= max && (!nonEmpty || v !== '') ? v : undefined);
}

/** One of the listed texts. */
export function oneOf(ids: readonly string[]): Rule<string> {
  const set = new Set(ids);
  return (v) => (typeof v === 'string' && set.has(v) ? v : undefined);
}

/** null, or a value `rule` accepts. */
export function orNull<T>(rule: Rule<T>): Rule<T | null> {
  return (v) => (v === null ? null : rule(v));
}

/** The first of the rules that accepts the value. */
export function either(...rules: Rule[]): Rule {
  return (v) => {
    for (const r of rules) {
      const out = r(v);
      if (out !== undefined) return out;
    }
    return undefined;
  };
}

export type Shape = Readonly<Record<string, Rule>>;

/**
 * An object with the shape's members that pass their rule; members the shape does not name
 * are left behind. With `required`, an object missing any of those members is dropped whole.
 */
export function record(shape: Shape, required: readonly string[] = []): Rule<Record<string, unknown>> {
  const keys = Object.keys(shape);
  return (v) => {
    if (!isRecord(v)) return undefined;
    const out: Record<string, unknown> = {};
    for (const k of keys) {
      if (!own(v, k)) continue;
      const x = shape[k](v[k]);
      if (x !== undefined) out[k] = x;
    }
    for (const k of required) if (!own(out, k)) return undefined;
    return out;
  };
}

/** The accepted entries among the first `max` of a list (the rest is never looked at). */
export function list(rule: Rule, max: number): Rule<unknown[]> {
  return (v) => {
    if (!Array.isArray(v)) return undefined;
    const out: unknown[] = [];
    const n = Math.min(v.length, max);
    for (let i = 0; i < n; i++) {
      const x = rule(v[i]);
      if (x !== undefined) out.push(x);
    }
    return out;
  };
}

/** An object used as a map: its first `max` own members whose name and value pass. */
export function map(value: Rule, max: number, keyMax: number): Rule<Record<string, unknown>> {
  return (v) => {
    if (!isRecord(v)) return undefined;
    const out: Record<string, unknown> = {};
    let n = 0;
    // for…in stops early where Object.keys would list every member of a huge object first
    for (const k in v) {
      if (!own(v, k) || k.length > keyMax || k === '__proto__') continue;
      const x = value(v[k]);
      if (x === undefined) continue;
      out[k] = x;
      if (++n >= max) break;
    }
    return out;
  };
}
