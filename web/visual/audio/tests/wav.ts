// Small 16-bit mono PCM WAV files for the audio tests.
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { FAKE_MEDIA_FLAGS } from '../../../../tests/support/browser';

export function wav(seconds: number, sample: (t: number) => number, rate = 48000): Buffer {
  const n = Math.round(seconds * rate);
  const buf = Buffer.alloc(44 + n * 2);
  buf.write('RIFF', 0);
  buf.writeUInt32LE(36 + n * 2, 4);
  buf.write('WAVEfmt ', 8);
  buf.writeUInt32LE(16, 16);
  buf.writeUInt16LE(1, 20); // PCM
  buf.writeUInt16LE(1, 22); // mono
  buf.writeUInt32LE(rate, 24);
  buf.writeUInt32LE(rate * 2, 28);
  buf.writeUInt16LE(2, 32);
  buf.writeUInt16LE(16, 34);
  buf.write('data', 36);
  buf.writeUInt32LE(n * 2, 40);
  for (let i = 0; i < n; i++) {
    const v = Math.max(-1, Math.min(1, sample(i / rate)));
    buf.writeInt16LE(Math.round(v * 32767), 44 + i * 2);
  }
  return buf;
}

export const tone =
  (hz: number, amp = 0.8) =>
  (t: number) =>
    amp * Math.sin(2 * Math.PI * hz * t);

// Deterministic full-scale white noise: loud in every band.
export function noise(seed = 1): (t: number) => number {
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

// Chromium switches for a fake microphone that plays a steady tone from a generated file.
export function fakeMicrophoneFlags(hz: number): string[] {
  const dir = mkdtempSync(join(tmpdir(), 'fake-mic-'));
  const file = join(dir, 'mic.wav');
  writeFileSync(file, wav(2, tone(hz)));
  return [...FAKE_MEDIA_FLAGS, `--use-file-for-fake-audio-capture=${file}`];
}
