import type { Browser, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type { Site } from '../../../tests/support/browser';
import { browserForFile } from '../../../tests/support/browser-for-file';
import { fakeMicrophoneFlags } from '../../visual/audio/tests/wav';

// The canvas's audio wiring with the real store and engine: the renderer is a recorder, the
// native side a bridge answering a constant levels record.
const BRIDGE = `
  window.calls = [];
  window.niveis = { bass: 0.4, mid: 0.2, treble: 0.1, volume: 0.25, spectrum: new Array(64).fill(0.45) };
  window.__PRISMOTRON__ = {
    core: { invoke(cmd) {
      window.calls.push(cmd);
      return Promise.resolve(cmd === 'audio_niveis' ? window.niveis : null);
    } },
    event: { listen() { return Promise.resolve(() => {}); } },
  };
  window.micOpens = 0;
  const gum = navigator.mediaDevices.getUserMedia.bind(navigator.mediaDevices);
  navigator.mediaDevices.getUserMedia = (c) => (window.micOpens++, gum(c));`;

let site: Site;
let browser: Browser;

browserForFile(
  (s, b) => {
    site = s;
    browser = b;
  },
  () => fakeMicrophoneFlags(150),
);

async function open(): Promise<Page> {
  const page = await browser.newPage();
  await page.addInitScript(BRIDGE);
  await page.goto(site.url + 'wiring/tests/audio-wiring-harness.html');
  await page.waitForFunction(() => (window as any).harnessReady === true);
  return page;
}

const settle = (page: Page, ms = 500) => page.waitForTimeout(ms);

describe('audio wiring of the canvas', () => {
  it('the overlay offers the microphone while audio is off and starts it once', async () => {
    const page = await open();
    const heading = page.getByText('Áudio para reatividade ao vivo');
    const button = page.getByRole('button', { name: 'Microfone / interface' });
    await heading.waitFor({ state: 'visible' });
    expect(await button.getAttribute('title')).toBe('Conectar microfone ou interface de áudio');
    await page.evaluate(() => (window as any).useStore.getState().setAudioSource('demo'));
    await button.click();
    await page.waitForFunction(() => (window as any).useStore.getState().audioLevels.bass > 0.1, null, {
      timeout: 10_000,
    });
    const r = await page.evaluate(() => {
      const w = window as any;
      const s = w.useStore.getState();
      return {
        started: s.audioStarted,
        source: s.audioSource,
        demo: s.demoActive,
        bass: s.audioLevels.bass,
        rendererHasStoreRecord: w.received.includes(s.audioLevels),
        micOpens: w.micOpens,
      };
    });
    expect(r).toEqual({
      started: true,
      source: 'mic',
      demo: false,
      bass: expect.any(Number),
      rendererHasStoreRecord: true,
      micOpens: 1,
    });
    expect(await heading.count()).toBe(0);
  });

  it('store changes switch, scale and stop the engine; stopping zeroes store and renderer', async () => {
    const page = await open();
    const step = (fn: string, ...args: unknown[]) =>
      page.evaluate(([fn, args]) => (window as any).useStore.getState()[fn as string](...(args as unknown[])), [
        fn,
        args,
      ] as const);
    const read = () =>
      page.evaluate(() => {
        const w = window as any;
        const s = w.useStore.getState();
        return {
          levels: s.audioLevels,
          demo: s.demoActive,
          progress: [s.audioTime, s.audioDuration, s.audioPlaying],
          calls: [...w.calls],
          micOpens: w.micOpens,
          last: w.received[w.received.length - 1],
        };
      });

    // Frames come as fast as the machine allows: wait for the smoothing to settle on a value.
    const settlesAt = (bass: number) =>
      page.waitForFunction((b) => Math.abs((window as any).useStore.getState().audioLevels.bass - b) < 1e-4, bass, {
        timeout: 10_000,
      });

    await step('setAudioSource', 'system');
    await step('setAudioStarted', true);
    await settlesAt(0.4);
    let r = await read();
    expect(r.levels.spectrum[10]).toBeCloseTo(0.45, 9);

    await step('setSensitivity', 2);
    await settlesAt(0.8);
    r = await read();
    expect(r.levels.spectrum[10]).toBeCloseTo(0.9, 9);

    await step('setAudioSource', 'demo');
    await settle(page, 200);
    r = await read();
    expect(r.demo).toBe(true);
    expect(r.calls.filter((c) => c === 'audio_parar')).toHaveLength(1);

    await step('setAudioStarted', false);
    await settle(page, 200);
    r = await read();
    expect(r.levels).toEqual({ bass: 0, mid: 0, treble: 0, volume: 0, spectrum: new Array(64).fill(0) });
    expect(r.last).toEqual({ bass: 0, mid: 0, treble: 0, volume: 0, spectrum: [] });
    expect(r.demo).toBe(false);
    expect(r.progress).toEqual([0, 0, false]);
    expect(r.micOpens).toBe(0);
    expect(await page.getByText('Áudio para reatividade ao vivo').isVisible()).toBe(true);
  });
});
