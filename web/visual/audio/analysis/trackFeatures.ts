// The musical features of a track, measured from its first channel: band energies per eighth of
// the track, punch, brightness, density, evolution and tempo. Pure computation: it runs in the
// analysis worker, and the benchmark runs it as it is.
import type { TrackFeatures } from '../../live/heuristic';

export type { TrackFeatures };

// The tempo reported when there is no evidence of a beat: too short a track, silence, no
// periodic onsets. It is not "fast" for the heuristic (fast means above 120).
export const NO_TEMPO_BPM = 120;
const MIN_BPM = 60;
const MAX_BPM = 200;

export interface Biquad {
  b0: number;
  b1: number;
  b2: number;
  a1: number;
  a2: number;
}

// Second-order filters with the coefficients of the Web Audio standard's BiquadFilterNode
// (low-pass and high-pass read Q in decibels, band-pass as a plain ratio).
export function biquad(type: 'lowpass' | 'highpass' | 'bandpass', f0: number, q: number, rate: number): Biquad {
  const w0 = (2 * Math.PI * f0) / rate;
  const cos = Math.cos(w0);
  const sin = Math.sin(w0);
  let b0: number, b1: number, b2: number, a0: number, a1: number, a2: number;
  if (type === 'bandpass') {
    const alpha = sin / (2 * q);
    [b0, b1, b2, a0, a1, a2] = [alpha, 0, -alpha, 1 + alpha, -2 * cos, 1 - alpha];
  } else {
    const alpha = sin / (2 * Math.pow(10, q / 20));
    const k = type === 'lowpass' ? 1 - cos : 1 + cos;
    const sign = type === 'lowpass' ? 1 : -1;
    [b0, b1, b2, a0, a1, a2] = [k / 2, sign * k, k / 2, 1 + alpha, -2 * cos, 1 - alpha];
  }
  return { b0: b0 / a0, b1: b1 / a0, b2: b2 / a0, a1: a1 / a0, a2: a2 / a0 };
}

export const bands = (rate: number) => ({
  low: biquad('lowpass', 250, 1, rate),
  mid: biquad('bandpass', 800, 0.7, rate),
  high: biquad('highpass', 2000, 1, rate),
});

// Filters x from a silent state; out (same length) receives the output when given. Returns
// the output's RMS.
export function filterRms(x: Float32Array, f: Biquad, out?: Float32Array): number {
  let x1 = 0,
    x2 = 0,
    y1 = 0,
    y2 = 0,
    sum = 0;
  const { b0, b1, b2, a1, a2 } = f;
  for (let i = 0; i < x.length; i++) {
    const x0 = x[i];
    const y0 = b0 * x0 + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x0;
    y2 = y1;
    y1 = y0;
    sum += y0 * y0;
    if (out) out[i] = y0;
  }
  return x.length ? Math.sqrt(sum / x.length) : 0;
}

const mean = (xs: number[]) => xs.reduce((a, b) => a + b, 0) / xs.length;
const stdev = (xs: number[]) => {
  const m = mean(xs);
  return Math.sqrt(mean(xs.map((x) => (x - m) ** 2)));
};

// segments: the eight parts of the track in order (whole eighths, or a window taken from each
// eighth of a long track). tempoFrom: the samples the tempo is read from (the fifth part).
export function trackFeatures(segments: Float32Array[], rate: number, duration: number): TrackFeatures {
  const f = bands(rate);
  const low: number[] = [];
  const mid: number[] = [];
  const high: number[] = [];
  const mix: number[] = [];
  for (const seg of segments) {
    const l = filterRms(seg, f.low);
    const m = filterRms(seg, f.mid);
    const h = filterRms(seg, f.high);
    low.push(l);
    mid.push(m);
    high.push(h);
    mix.push((l + m + h) / 3);
  }
  const avgBass = mean(low);
  const avgMid = mean(mid);
  const avgTreble = mean(high);
  return {
    avgBass,
    avgMid,
    avgTreble,
    energy: mean(mix),
    bassPunch: stdev(low),
    brightness: avgTreble / (avgBass + avgMid + avgTreble + 0.000001),
    density: stdev(mix),
    bpm: tempo(segments[4], rate) ?? NO_TEMPO_BPM,
    evolution: (mix[7] + mix[6]) / (mix[0] + mix[1] + 0.000001),
    duration,
  };
}

// The low band kept every r-th sample (about 8 kHz), as the tempo search reads it.
function lowBandDecimated(x: Float32Array, rate: number): { a: Float32Array; F: number } {
  const r = Math.max(1, Math.floor(rate / 8000));
  const lowPassed = new Float32Array(x.length);
  filterRms(x, biquad('lowpass', 250, 1, rate), lowPassed);
  const a = new Float32Array(Math.ceil(x.length / r));
  for (let i = 0, j = 0; i < x.length; i += r, j++) a[j] = lowPassed[i];
  return { a, F: rate / r };
}

// Lag with the largest correlation of e with itself over the 60..200 beats-per-minute range at
// rate F; the first of equal maxima wins. Null when no lag fits in e.
function bestLag(e: Float32Array, F: number): { lag: number; c: Float64Array; from: number } | null {
  const from = Math.floor((60 * F) / MAX_BPM);
  const to = Math.min(Math.floor((60 * F) / MIN_BPM), e.length - 1);
  if (to < from) return null;
  const c = new Float64Array(to + 2);
  let lag = from;
  for (let d = from; d <= to; d++) {
    let s = 0;
    for (let i = 0; i + d < e.length; i++) s += e[i] * e[i + d];
    c[d] = s;
    if (s > c[lag]) lag = d;
  }
  return { lag, c, from };
}

// Tempo by correlating the low-passed waveform itself. Kept for comparison: a bass line decides
// its peak (a 128 kick with an eighth-note bass reads 64), and silence reads 200.
export function tempoOfWaveform(x: Float32Array, rate: number): number {
  const { a, F } = lowBandDecimated(x, rate);
  if (a.length < 1000) return NO_TEMPO_BPM;
  const m = a.reduce((s, v) => s + v, 0) / a.length;
  for (let i = 0; i < a.length; i++) a[i] -= m;
  const best = bestLag(a, F);
  const lag = best ? best.lag : Math.floor((60 * F) / MAX_BPM);
  return Math.min(MAX_BPM, Math.max(MIN_BPM, Math.round((60 * F) / lag)));
}

const ENVELOPE_RATE = 1000; // onset frames per second
const ENERGY_WINDOW_S = 0.024;
const FLOOR_UNDER_PEAK = 1e-3; // 30 dB: rises out of near-silence do not outweigh the rest

// Moving average of x over w samples (the first w - 1 average what there is).
function boxcar(x: Float64Array, w: number): Float64Array {
  const out = new Float64Array(x.length);
  let run = 0;
  for (let i = 0; i < x.length; i++) {
    run += x[i];
    if (i >= w) run -= x[i - w];
    out[i] = run / Math.min(i + 1, w);
  }
  return out;
}

// Centres of the bands the low band is split into for onsets: a held note stays in its own
// band, where it gives nothing after its start, and cannot beat against a kick in the others.
const ONSET_BANDS_HZ = [40, 60, 90, 135, 200];
const ONSET_BAND_Q = 1.5;

// Onset strength of the low band, ENVELOPE_RATE frames a second: in each of a few narrow bands,
// the rise of its log energy (averaged twice over at least two of its waves, so the waves leave
// no ripple) from one frame to the next, kept only where it rises; summed over the bands.
export function lowBandOnsets(x: Float32Array, rate: number): { o: Float32Array; F: number } {
  const { a, F } = lowBandDecimated(x, rate);
  const hop = Math.max(1, Math.round(F / ENVELOPE_RATE));
  const frames = Math.floor(a.length / hop);
  const o = new Float32Array(frames);
  const band = new Float32Array(a.length);
  const squares = new Float64Array(a.length);
  for (const hz of ONSET_BANDS_HZ) {
    filterRms(a, biquad('bandpass', hz, ONSET_BAND_Q, F), band);
    for (let i = 0; i < a.length; i++) squares[i] = band[i] * band[i];
    const win = Math.max(1, Math.round(F * Math.max(ENERGY_WINDOW_S, 2 / hz)));
    const smooth = boxcar(boxcar(squares, win), win);
    let peak = 0;
    for (let j = 0; j < frames; j++) peak = Math.max(peak, smooth[j * hop]);
    if (peak <= 1e-12) continue;
    const floor = peak * FLOOR_UNDER_PEAK;
    let prev = Math.log(smooth[0] + floor);
    for (let j = 1; j < frames; j++) {
      const cur = Math.log(smooth[j * hop] + floor);
      if (cur > prev) o[j] += cur - prev;
      prev = cur;
    }
  }
  return { o, F: F / hop };
}

// Tempo from the onsets of the low band, in whole beats per minute (60..200), or null when
// there is no evidence of a beat. Of a lag and its half, the faster tempo is taken when the
// half still holds at least half the correlation: a steady kick correlates as well at two beats
// as at one, and the beat is the shorter.
export function tempo(x: Float32Array, rate: number): number | null {
  const { o, F } = lowBandOnsets(x, rate);
  if (o.length < (60 * F) / MAX_BPM) return null;
  let sum = 0;
  for (let i = 0; i < o.length; i++) sum += o[i];
  if (sum <= 1e-9) return null;
  const m = sum / o.length;
  const e = new Float32Array(o.length);
  for (let i = 0; i < o.length; i++) e[i] = o[i] - m;
  const best = bestLag(e, F);
  if (!best || best.c[best.lag] <= 0) return null;
  const { c, from } = best;
  const to = c.length - 2;
  let lag = best.lag;
  for (;;) {
    const half = Math.round(lag / 2);
    if (half - 2 < from) break;
    let h = half - 2;
    for (let d = half - 1; d <= Math.min(to, half + 2); d++) if (c[d] > c[h]) h = d;
    if (c[h] < 0.5 * c[lag]) break;
    lag = h;
  }
  // the peak between whole frames
  let exact = lag;
  if (lag > from && lag < to) {
    const [l, mdl, r] = [c[lag - 1], c[lag], c[lag + 1]];
    const den = l - 2 * mdl + r;
    if (den < 0) exact = lag + (0.5 * (l - r)) / den;
  }
  return Math.min(MAX_BPM, Math.max(MIN_BPM, Math.round((60 * F) / exact)));
}
