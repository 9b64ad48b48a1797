import type { Browser, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type { Site } from '../../../../tests/support/browser';
import { browserForFile } from '../../../../tests/support/browser-for-file';
import { wav } from './wav';

// The "system" source inside the program polls audio_niveis through the page bridge. Here the
// bridge is a fake the test steers: window.niveis is the answer (null = no capture runs),
// window.niveisDelayMs holds replies back.
const FAKE_BRIDGE = `
  window.calls = [];
  window.niveis = null;
  window.niveisDelayMs = 0;
  window.__PRISMOTRON__ = {
    core: { invoke(cmd, args) {
      window.calls.push(cmd);
      if (cmd === 'audio_parar') return Promise.resolve(null);
      if (cmd !== 'audio_niveis') return Promise.reject('comando desconhecido: ' + cmd);
      const answer = window.niveis;
      return new Promise((ok) => setTimeout(() => ok(answer), window.niveisDelayMs));
    } },
    event: { listen() { return Promise.resolve(() => {}); } },
  };`;

let site: Site;
let browser: Browser;

browserForFile((s, b) => {
  site = s;
  browser = b;
});

async function open(): Promise<Page> {
  const page = await browser.newPage();
  await page.addInitScript(FAKE_BRIDGE);
  await page.goto(site.url + 'visual/audio/tests/audio-harness.html');
  await page.waitForFunction(() => (window as any).harnessReady === true);
  return page;
}

const RECORD = {
  bass: 0.5,
  mid: 0.4,
  treble: 0.3,
  volume: 0.2, // deliberately not the mean of the bands: it is taken as delivered
  spectrum: Array.from({ length: 64 }, (_, i) => (i < 32 ? 0.3 : 0.7)),
};

describe('native level pump', () => {
  it('eleven misses bring the beat, a record replaces it, stop ends the native capture', async () => {
    const page = await open();
    const r = await page.evaluate(async (record) => {
      const w = window as any;
      const engine = w.makeEngine();
      const polls = () => w.calls.filter((c: string) => c === 'audio_niveis').length;
      const reports: [boolean, number][] = [];
      engine.onDemoFallback = (on: boolean) => reports.push([on, polls()]);
      engine.setSensitivity(2);
      await engine.start('system');
      await w.sleep(150);
      const zerosBeforeAnyRecord = w.seen.levels.slice(-1)[0];
      while (!reports.length) await w.sleep(10);
      w.niveis = record;
      while (reports.length < 2) await w.sleep(10);
      await w.sleep(200);
      await w.frames(45);
      const fed = w.seen.levels.slice(-1)[0];
      const beforeStop = w.calls.filter((c: string) => c === 'audio_parar').length;
      await engine.stop();
      const pollsAtStop = polls();
      await w.sleep(150);
      return {
        zerosBeforeAnyRecord,
        reports,
        fed,
        beforeStop,
        calls: w.calls.slice(-1),
        pollsAfterStop: polls() - pollsAtStop,
      };
    }, RECORD);
    expect(r.zerosBeforeAnyRecord.bass).toBe(0);
    expect(r.zerosBeforeAnyRecord.spectrum.every((v: number) => v === 0)).toBe(true);
    // The beat stands in exactly at the eleventh empty poll, and leaves at the first record.
    expect(r.reports[0]).toEqual([true, 11]);
    expect(r.reports[1][0]).toBe(false);
    expect(r.reports[2]).toEqual([false, expect.any(Number)]); // stop
    // Gain 2 on the native record: bands doubled and smoothed towards it, spectrum capped at 1.
    expect(r.fed.bass).toBeCloseTo(1.0, 5);
    expect(r.fed.mid).toBeCloseTo(0.8, 5);
    expect(r.fed.treble).toBeCloseTo(0.6, 5);
    expect(r.fed.volume).toBeCloseTo(0.4, 5);
    expect(r.fed.spectrum).toEqual(RECORD.spectrum.map((v) => Math.min(1, v * 2)));
    expect(r.beforeStop).toBe(0);
    expect(r.calls).toEqual(['audio_parar']);
    expect(r.pollsAfterStop).toBe(0);
  });

  // What a late record would do if it were let through: stop the beat that now stands in for
  // "demo", or override the analyser of a silent track with native levels.
  const NEXT = [
    { next: 'demo', fallback: [false, true], demoRunning: true },
    { next: 'file', fallback: [false, false], demoRunning: false },
  ];

  it.each(NEXT)(
    'late replies of a replaced pump change nothing for "$next"',
    async ({ next, fallback, demoRunning }) => {
      const page = await open();
      const r = await page.evaluate(
        async ({ record, next, silence }) => {
          const w = window as any;
          const engine = w.makeEngine();
          w.niveis = record;
          w.niveisDelayMs = 150;
          await engine.start('system');
          await w.sleep(80); // polls in flight
          const inFlight = w.calls.length;
          await engine.start(next, next === 'file' ? w.wavUrl(silence) : null);
          await w.sleep(400); // every late reply has landed
          return {
            inFlight,
            fallback: w.seen.fallback,
            demoRunning: engine.demoRunning,
            paradas: w.calls.filter((c: string) => c === 'audio_parar').length,
            lastBass: w.seen.levels.slice(-1)[0].bass,
            nativeSeen: w.seen.levels.some(
              (l: any) => l.mid > 0.1 && l.spectrum[40] > 0.1 && l.spectrum[40] === l.spectrum[41],
            ),
          };
        },
        { record: RECORD, next, silence: Buffer.from(wav(2, () => 0)).toString('base64') },
      );
      expect(r.inFlight).toBeGreaterThanOrEqual(1);
      expect(r.fallback).toEqual(fallback);
      expect(r.demoRunning).toBe(demoRunning);
      expect(r.paradas).toBe(1);
      expect(r.nativeSeen).toBe(false);
      if (next === 'file') expect(r.lastBass).toBe(0);
    },
  );

  it('a bridge that stops answering gets one request at a time, and the beat stands in', async () => {
    const page = await open();
    const r = await page.evaluate(async (record) => {
      const w = window as any;
      const engine = w.makeEngine();
      w.niveis = record;
      w.niveisDelayMs = 60_000; // no answer within the run
      await engine.start('system');
      await w.sleep(1200);
      const out = {
        polls: w.calls.filter((c: string) => c === 'audio_niveis').length,
        demo: engine.demoRunning,
        fallback: [...w.seen.fallback],
      };
      await engine.stop();
      return out;
    }, RECORD);
    expect(r).toEqual({ polls: 1, demo: true, fallback: [true] });
  });

  it('a record that stops moving is stale: the beat stands in and says why; a moving record takes over again', async () => {
    const page = await open();
    const r = await page.evaluate(async (record) => {
      const w = window as any;
      const engine = w.makeEngine();
      const problems: (string | null)[] = [];
      engine.onSourceProblem = (p: string | null) => problems.push(p);
      // a live capture: a new analysis frame before every poll
      let n = 0;
      const moving = setInterval(() => (w.niveis = { ...record, bass: 0.5 + (n++ % 7) / 100 }), 20);
      await engine.start('system');
      await w.sleep(800);
      const live = engine.demoRunning;
      clearInterval(moving); // the application quit: the same record from now on
      const frozeAt = performance.now();
      while (!engine.demoRunning && performance.now() - frozeAt < 5000) await w.sleep(20);
      const after = performance.now() - frozeAt;
      const stale = { demo: engine.demoRunning, problems: [...problems] };
      const again = setInterval(() => (w.niveis = { ...record, bass: 0.5 + (n++ % 7) / 100 }), 20);
      await w.sleep(300);
      clearInterval(again);
      const back = { demo: engine.demoRunning, problems: [...problems] };
      await engine.stop();
      return { live, after, stale, back };
    }, RECORD);
    expect(r.live).toBe(false);
    // 45 repeats, then eleven misses, 33 ms apart: about 1.9 s
    expect(r.after).toBeGreaterThan(1500);
    expect(r.stale).toEqual({ demo: true, problems: ['parado'] });
    expect(r.back).toEqual({ demo: false, problems: ['parado', null] });
  });
});
