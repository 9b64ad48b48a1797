import type { Browser, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type { Site } from '../../../../tests/support/browser';
import { browserForFile } from '../../../../tests/support/browser-for-file';
import { fakeMicrophoneFlags, noise, tone, wav } from './wav';

// The page's audio engine in real Chromium: the fake microphone plays a generated 150 Hz
// tone, tracks are generated WAV files handed to the page as object URLs.

let site: Site;
let browser: Browser;

browserForFile(
  (s, b) => {
    site = s;
    browser = b;
  },
  () => fakeMicrophoneFlags(150),
);

async function open(initScript?: string): Promise<Page> {
  const page = await browser.newPage();
  if (initScript) await page.addInitScript(initScript);
  await page.goto(site.url + 'visual/audio/tests/audio-harness.html');
  await page.waitForFunction(() => (window as any).harnessReady === true);
  return page;
}

const b64 = (buf: Buffer) => buf.toString('base64');

describe('page sources', () => {
  it('mic: raw input, levels follow the tone, an identical start keeps the microphone, stop releases it', async () => {
    const page = await open();
    const r = await page.evaluate(async () => {
      const w = window as any;
      const engine = w.makeEngine();
      await engine.start('mic', null, 'default', 'default');
      // the fake device takes a moment to deliver sound, longer on a loaded machine
      for (let waited = 0; waited < 15_000 && w.seen.levels.filter((l: any) => l.bass > 0.1).length < 12; waited += 50)
        await w.sleep(50);
      const levels = w.seen.levels.slice(-10);
      const track = w.micRequests[0].stream.getAudioTracks()[0];
      const settings = track.getSettings();
      await engine.start('mic', null, 'default', 'default');
      const afterSecond = { requests: w.micRequests.length, live: track.readyState };
      const stream = engine.getAudioStream();
      const sameStream = engine.getAudioStream() === stream;
      const streamTracks = stream.getAudioTracks().length;
      await engine.stop();
      const framesAtStop = w.seen.levels.length;
      await w.sleep(200);
      return {
        constraints: w.micRequests[0].constraints,
        settings: {
          echoCancellation: settings.echoCancellation,
          noiseSuppression: settings.noiseSuppression,
          autoGainControl: settings.autoGainControl,
        },
        levels,
        fallback: w.seen.fallback,
        afterSecond,
        sameStream,
        streamTracks,
        afterStop: {
          track: track.readyState,
          stream: engine.getAudioStream(),
          framesAfter: w.seen.levels.length - framesAtStop,
        },
      };
    });
    expect(r.constraints.audio).toEqual({ echoCancellation: false, noiseSuppression: false, autoGainControl: false });
    expect(r.settings).toEqual({ echoCancellation: false, noiseSuppression: false, autoGainControl: false });
    // A 150 Hz tone sits in the bass band only.
    for (const l of r.levels) {
      expect(l.bass).toBeGreaterThan(0.1);
      expect(l.bass).toBeGreaterThan(l.treble * 3);
      expect(l.spectrum).toHaveLength(64);
    }
    expect(r.afterSecond).toEqual({ requests: 1, live: 'live' });
    expect(r.sameStream).toBe(true);
    expect(r.streamTracks).toBe(1);
    expect(r.fallback).toEqual([false, false]); // opened, then stopped
    expect(r.afterStop).toEqual({ track: 'ended', stream: null, framesAfter: 0 });
  });

  it('a stop that comes while the microphone is still opening releases it when it arrives', async () => {
    const page = await open();
    const r = await page.evaluate(async () => {
      const w = window as any;
      const engine = w.makeEngine();
      const starting = engine.start('mic');
      await engine.stop();
      await starting;
      while (!w.micRequests[0].stream) await w.sleep(10);
      await w.sleep(100);
      return {
        track: w.micRequests[0].stream.getAudioTracks()[0].readyState,
        started: engine.isStarted,
        frames: w.seen.levels.length,
        stream: engine.getAudioStream(),
      };
    });
    expect(r).toEqual({ track: 'ended', started: false, frames: 0, stream: null });
  });

  it('file: a generated track is heard, analysed and reports progress; the transport acts on it', async () => {
    const page = await open();
    const r = await page.evaluate(
      async (track) => {
        const w = window as any;
        const engine = w.makeEngine();
        await engine.start('file', w.wavUrl(track), 'ignored-for-files', 'default');
        await w.sleep(700);
        const playing = { levels: w.seen.levels.slice(-5), progress: w.seen.progress.slice(-1)[0] };
        const pausedNow = engine.togglePlay();
        engine.seek(3.25);
        engine.seek(Number.NaN);
        await w.frames(3);
        const paused = w.seen.progress.slice(-1)[0];
        const playingAgain = engine.togglePlay();
        engine.setFileVolume(0);
        await w.sleep(700);
        const mutedMid = w.seen.levels.slice(-1)[0].mid;
        const outputs = [await engine.setOutputDevice('default'), await engine.setOutputDevice('no-such-output')];
        await engine.stop();
        outputs.push(await engine.setOutputDevice('default')); // nothing left to route
        return {
          playing,
          pausedNow,
          paused,
          playingAgain,
          mutedMid,
          outputs,
          fallback: w.seen.fallback,
          requests: w.micRequests.length,
        };
      },
      b64(wav(5, tone(3000, 0.5))),
    );
    for (const l of r.playing.levels) {
      // 3 kHz lies between the band edges at bytes 30 and 179 (1.4 and 8.4 kHz at 48 kHz).
      expect(l.mid).toBeGreaterThan(0.05);
      expect(l.mid).toBeGreaterThan(l.bass * 3);
      expect(l.mid).toBeGreaterThan(l.treble * 3);
    }
    const [time, duration, playing] = r.playing.progress;
    expect(time).toBeGreaterThan(0.2);
    expect(duration).toBeCloseTo(5, 1);
    expect(playing).toBe(true);
    expect(r.pausedNow).toBe(false);
    expect(r.paused[0]).toBeCloseTo(3.25, 2);
    expect(r.paused[2]).toBe(false);
    expect(r.playingAgain).toBe(true);
    expect(r.mutedMid).toBeLessThan(0.02);
    expect(r.outputs).toEqual([true, false, false]);
    expect(r.fallback).toEqual([false, false]);
    expect(r.requests).toBe(0);
  });

  it('sensitivity 3 on a loud track lifts bass past 1 while every spectrum entry stays at most 1', async () => {
    const page = await open();
    const r = await page.evaluate(
      async (track) => {
        const w = window as any;
        const engine = w.makeEngine();
        engine.setSensitivity(3);
        await engine.start('file', w.wavUrl(track));
        await w.sleep(700);
        const levels = w.seen.levels.slice(-5);
        await engine.stop();
        return levels;
      },
      b64(wav(3, noise())),
    );
    for (const l of r) {
      expect(l.bass).toBeGreaterThan(1);
      expect(l.bass).toBeLessThanOrEqual(3);
      expect(Math.max(...l.spectrum)).toBe(1);
      expect(l.spectrum.every((v: number) => v >= 0 && v <= 1)).toBe(true);
    }
  });
});

describe('the demonstration beat', () => {
  // The beat's formulas, evaluated independently of the engine at chosen page times.
  function beat(t: number) {
    const p = Math.max(0, Math.sin(4 * Math.PI * t)) ** 8;
    const bass = p * (0.7 + 0.3 * Math.sin(0.5 * t));
    const mid = (0.4 + 0.3 * Math.sin(3 * t)) * (0.5 + 0.5 * p);
    const treble = (0.3 + 0.2 * Math.sin(7 * t)) * (0.4 + 0.6 * p);
    const spectrum = Array.from({ length: 64 }, (_, i) =>
      Math.max(0, p * (1 - i / 64) * (0.5 + 0.5 * Math.sin(4 * t + i))),
    );
    return { bass, mid, treble, volume: (bass + mid + treble) / 3, spectrum };
  }

  const STANDS_IN = [
    { name: 'a missing microphone', args: ['mic', null, 'no-such-input-device'], micRequests: 1 },
    { name: '"file" without a track', args: ['file', null], micRequests: 0 },
    { name: '"demo"', args: ['demo'], micRequests: 0 },
    { name: 'an unknown source', args: ['vinyl'], micRequests: 0 },
  ];

  it.each(STANDS_IN)('stands in for $name', async ({ args, micRequests }) => {
    const page = await open();
    const r = await page.evaluate(async (args) => {
      const w = window as any;
      const engine = w.makeEngine({ clock: true });
      w.clockMs = 125; // the top of a pulse
      await engine.start(...args);
      await w.frames(3);
      const out = { demo: engine.demoRunning, fallback: [...w.seen.fallback], bass: w.seen.levels.slice(-1)[0].bass };
      await engine.stop();
      return { ...out, stopped: !engine.demoRunning, requests: w.micRequests.length, progress: w.seen.progress.length };
    }, args);
    expect(r).toMatchObject({ demo: true, fallback: [true], stopped: true, requests: micRequests, progress: 0 });
    expect(r.bass).toBeGreaterThan(0.3);
  });

  it('follows the formulas of the page clock, smoothed by 0.35 per frame', async () => {
    const page = await open();
    const times = [0.125, 0.375, 7.3];
    const r = await page.evaluate(async (times) => {
      const w = window as any;
      const engine = w.makeEngine({ clock: true });
      w.clockMs = times[0] * 1000;
      await engine.start('demo');
      const settled: unknown[] = [];
      let decay = 0;
      for (const t of times) {
        const before = w.seen.levels.length ? w.seen.levels[w.seen.levels.length - 1].bass : 0;
        w.clockMs = t * 1000;
        await w.frames(2);
        // Two frames after the raw bass dropped to 0, 0.65² of the old value is left.
        if (t === times[1]) decay = w.seen.levels[w.seen.levels.length - 1].bass / before;
        await w.frames(45);
        settled.push(w.seen.levels[w.seen.levels.length - 1]);
      }
      await engine.stop();
      return { settled, decay };
    }, times);
    times.forEach((t, k) => {
      const want = beat(t);
      const got = r.settled[k] as ReturnType<typeof beat>;
      for (const key of ['bass', 'mid', 'treble', 'volume'] as const) expect(got[key]).toBeCloseTo(want[key], 6);
      got.spectrum.forEach((v, i) => expect(v).toBeCloseTo(want.spectrum[i], 9));
    });
    expect(r.decay).toBeCloseTo(0.65 * 0.65, 6);
  });
});

describe('"system" in a browser: screen sharing', () => {
  it('analyses the shared audio, drops the video, and the beat stands in when the audio ends', async () => {
    const page = await open();
    const r = await page.evaluate(async () => {
      const w = window as any;
      const engine = w.makeEngine();
      await engine.start('system');
      await w.sleep(600);
      const share = w.shares[0];
      const levels = w.seen.levels.slice(-5);
      const states = share.tracks.map((t: MediaStreamTrack) => [t.kind, t.readyState]);
      const before = [...w.seen.fallback];
      // The browser ends the track when the user stops sharing.
      share.stream.getAudioTracks()[0].dispatchEvent(new Event('ended'));
      await w.frames(2);
      const after = { fallback: [...w.seen.fallback], demo: engine.demoRunning };
      await engine.stop();
      return { constraints: share.constraints, levels, states, before, after };
    });
    expect(r.constraints).toEqual({
      video: true,
      audio: { echoCancellation: false, noiseSuppression: false, autoGainControl: false },
    });
    expect(r.states).toEqual(
      expect.arrayContaining([
        ['audio', 'live'],
        ['video', 'ended'],
      ]),
    );
    for (const l of r.levels) expect(l.bass).toBeGreaterThan(0.1); // the fake capture's 150 Hz tone
    expect(r.before).toEqual([false]);
    expect(r.after).toEqual({ fallback: [false, true], demo: true });
  });

  it('a share without audio ends every track, says why, and runs the beat', async () => {
    const page = await open();
    const warnings: string[] = [];
    page.on('console', (m) => m.type() === 'warning' && warnings.push(m.text()));
    const r = await page.evaluate(async () => {
      const w = window as any;
      w.shareAudio = false;
      const engine = w.makeEngine();
      await engine.start('system');
      await w.frames(2);
      const out = {
        states: w.shares[0].tracks.map((t: MediaStreamTrack) => t.readyState),
        fallback: [...w.seen.fallback],
        demo: engine.demoRunning,
      };
      await engine.stop();
      return out;
    });
    expect(r.states).toEqual(['ended']);
    expect({ fallback: r.fallback, demo: r.demo }).toEqual({ fallback: [true], demo: true });
    expect(warnings.join('\n')).toContain('Áudio do sistema não foi compartilhado');
  });
});
