// The test tracks of the tempo benchmark: 60 s, mono 16-bit WAV, each written at 44.1 and
// 48 kHz. Deterministic: the same files on every run.

export interface TrackSpec {
  name: string;
  bpm: number | null; // the true tempo; null when there is none to find
  seconds: number;
  kind: 'kick' | 'groove' | 'other';
  render: (t: number, rate: number) => Float32Array; // fills seconds × rate samples
}

const TAU = 2 * Math.PI;

function rng(seed: number) {
  let x = seed >>> 0 || 1;
  return () => {
    x ^= x << 13;
    x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5;
    x >>>= 0;
    return (x / 0xffffffff) * 2 - 1;
  };
}

// Adds a sound that starts at `at` seconds: sound(dt) for dt in [0, length).
function add(out: Float32Array, rate: number, at: number, length: number, sound: (dt: number) => number) {
  const from = Math.round(at * rate);
  const n = Math.round(length * rate);
  for (let i = 0; i < n && from + i < out.length; i++) if (from + i >= 0) out[from + i] += sound(i / rate);
}

// A kick: a sine falling from about 160 to 50 Hz, decaying over a few tenths of a second.
const kick = (dt: number) =>
  0.8 * Math.exp(-dt / 0.15) * Math.sin(TAU * (50 * dt + 110 * 0.025 * (1 - Math.exp(-dt / 0.025))));
const bassNote = (hz: number, decay: number) => (dt: number) =>
  0.6 * Math.min(1, dt / 0.004) * Math.exp(-dt / decay) * Math.sin(TAU * hz * dt);
function snare(noise: () => number) {
  return (dt: number) => 0.35 * Math.exp(-dt / 0.07) * noise() + 0.3 * Math.exp(-dt / 0.05) * Math.sin(TAU * 185 * dt);
}
function hat(noise: () => number) {
  let prev = 0;
  return (dt: number) => {
    const n = noise();
    const high = n - prev; // a first difference keeps the highs
    prev = n;
    return 0.12 * Math.exp(-dt / 0.02) * high;
  };
}

function beats(bpm: number, seconds: number, each: (beat: number, at: number) => void) {
  const period = 60 / bpm;
  for (let b = 0; b * period < seconds; b++) each(b, b * period);
}

function kickTrack(bpm: number): TrackSpec {
  return {
    name: `kick-${bpm}`,
    bpm,
    seconds: 60,
    kind: 'kick',
    render: (seconds, rate) => {
      const out = new Float32Array(Math.round(seconds * rate));
      beats(bpm, seconds, (_, at) => add(out, rate, at, 0.5, kick));
      return out;
    },
  };
}

export const TRACKS: TrackSpec[] = [
  ...[75, 90, 128, 140, 174].map(kickTrack),
  {
    name: 'kick-128-baixo-colcheias',
    bpm: 128,
    seconds: 60,
    kind: 'groove',
    render: (seconds, rate) => {
      const out = new Float32Array(Math.round(seconds * rate));
      beats(128, seconds, (b, at) => {
        add(out, rate, at, 0.5, kick);
        // a riff two beats long: the waveform repeats every other beat
        const hz = b % 2 === 0 ? 55 : 82.41;
        add(out, rate, at, 60 / 128 / 2, bassNote(hz, 0.2));
        add(out, rate, at + 60 / 128 / 2, 60 / 128 / 2, bassNote(hz, 0.2));
      });
      return out;
    },
  },
  {
    name: 'kick-120-baixo-contratempo',
    bpm: 120,
    seconds: 60,
    kind: 'groove',
    render: (seconds, rate) => {
      const out = new Float32Array(Math.round(seconds * rate));
      beats(120, seconds, (b, at) => {
        add(out, rate, at, 0.5, kick);
        add(out, rate, at + 0.25, 0.24, bassNote(b % 2 === 0 ? 55 : 73.42, 0.3));
      });
      return out;
    },
  },
  {
    name: 'kick-95-sub-sustentado',
    bpm: 95,
    seconds: 60,
    kind: 'groove',
    render: (seconds, rate) => {
      const out = new Float32Array(Math.round(seconds * rate));
      beats(95, seconds, (_, at) => add(out, rate, at, 0.5, kick));
      // a sub bass held for four bars at a time, fading between notes
      const bar = (4 * 60) / 95;
      const notes = [41.2, 36.7, 43.65, 32.7];
      let phase = 0;
      for (let i = 0; i < out.length; i++) {
        const t = i / rate;
        const k = Math.floor(t / (4 * bar));
        phase += (TAU * notes[k % notes.length]) / rate;
        const into = t - k * 4 * bar;
        const fade = Math.min(1, into / 0.05, (4 * bar - into) / 0.05);
        out[i] += 0.4 * fade * Math.sin(phase);
      }
      return out;
    },
  },
  ...[100, 150].map((bpm): TrackSpec => ({
    name: `bateria-${bpm}`,
    bpm,
    seconds: 60,
    kind: 'groove',
    render: (seconds, rate) => {
      const out = new Float32Array(Math.round(seconds * rate));
      const noise = rng(bpm);
      beats(bpm, seconds, (b, at) => {
        if (b % 2 === 0) add(out, rate, at, 0.5, kick);
        else add(out, rate, at, 0.3, snare(noise));
        add(out, rate, at, 0.1, hat(noise));
        add(out, rate, at + 30 / bpm, 0.1, hat(noise));
      });
      return out;
    },
  })),
  {
    name: 'silencio',
    bpm: null,
    seconds: 60,
    kind: 'other',
    render: (seconds, rate) => new Float32Array(Math.round(seconds * rate)),
  },
  { ...kickTrack(128), name: 'curta-1.5s', seconds: 1.5, kind: 'other', bpm: null },
];

export const RATES = [44100, 48000];

export function wavBytes(samples: Float32Array, rate: number): Buffer {
  const n = samples.length;
  const buf = Buffer.alloc(44 + n * 2);
  buf.write('RIFF', 0);
  buf.writeUInt32LE(36 + n * 2, 4);
  buf.write('WAVEfmt ', 8);
  buf.writeUInt32LE(16, 16);
  buf.writeUInt16LE(1, 20);
  buf.writeUInt16LE(1, 22);
  buf.writeUInt32LE(rate, 24);
  buf.writeUInt32LE(rate * 2, 28);
  buf.writeUInt16LE(2, 32);
  buf.writeUInt16LE(16, 34);
  buf.write('data', 36);
  buf.writeUInt32LE(n * 2, 40);
  for (let i = 0; i < n; i++) buf.writeInt16LE(Math.round(Math.max(-1, Math.min(1, samples[i])) * 32767), 44 + i * 2);
  return buf;
}
