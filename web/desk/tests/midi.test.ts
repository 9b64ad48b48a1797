// The desk's MIDI in Chromium, with a stubbed MIDIAccess: learning, the target scalings, pads
// and knobs on threshold targets, ports coming and going, and a refused access.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Site } from '../../../tests/support/browser';
import { browserForFile } from '../../../tests/support/browser-for-file';

// A MIDIAccess shaped like Chromium's: unplugged inputs stay in the map as "disconnected".
const STUB = (mode: 'ok' | 'refuse' | 'absent') => `
  (() => {
    const inputs = new Map();
    const access = { inputs, outputs: new Map(), sysexEnabled: false, onstatechange: null };
    const stub = (window.__midi = { access, requests: 0,
      plug(id, name) { const p = { id, name, state: 'connected', onmidimessage: null }; inputs.set(id, p); access.onstatechange?.({ port: p }); },
      unplug(id) { const p = inputs.get(id); p.state = 'disconnected'; access.onstatechange?.({ port: p }); },
      send(bytes, id = 'k1') { inputs.get(id).onmidimessage?.({ data: new Uint8Array(bytes) }); },
    });
    inputs.set('thru', { id: 'thru', name: 'Midi Through Port-0', state: 'connected', onmidimessage: null });
    inputs.set('k1', { id: 'k1', name: 'Teclado K1', state: 'connected', onmidimessage: null });
    const request = ${mode === 'absent'} ? undefined : () => {
      stub.requests++;
      return ${mode === 'refuse'} ? Promise.reject(new DOMException('negado', 'SecurityError')) : Promise.resolve(access);
    };
    Object.defineProperty(Navigator.prototype, 'requestMIDIAccess', { value: request, configurable: true });
  })();`;

let site: Site;
let browser: Browser;

browserForFile((s, b) => {
  site = s;
  browser = b;
});

async function open(mode: 'ok' | 'refuse' | 'absent'): Promise<Page> {
  const page = await browser.newPage();
  await page.addInitScript(STUB(mode));
  await page.goto(site.url + 'desk/tests/midi-harness.html');
  await page.waitForFunction(() => (window as any).harnessReady === true);
  await page.locator('[data-painel="midi"] > summary').click();
  return page;
}

const send = (page: Page, ...messages: number[][]) =>
  page.evaluate((ms) => ms.forEach((m) => (window as any).__midi.send(m)), messages);
const state = (page: Page) => page.evaluate(() => (window as any).__prismotron.getState());
const act = (page: Page, fn: string) => page.evaluate(`(${fn})(window.__prismotron.getState(), window.__prismotron)`);
const rows = (page: Page) => page.locator('.midi-mapeamentos li').allInnerTexts();
const status = (page: Page) => page.locator('.midi-estado').innerText();

describe('MIDI on the desk', () => {
  let page: Page;
  beforeAll(async () => {
    page = await open('ok');
  });
  afterAll(() => page?.close());

  it('connects to the controller, leaving the loopback port out', async () => {
    await expect.poll(() => status(page)).toBe('Conectado: Teclado K1');
    expect(await page.locator('.midi-estado strong').innerText()).toBe('Teclado K1');
    expect(await page.locator('[data-painel="midi"] .dica').allInnerTexts()).toContain('Nenhum mapeamento ainda.');
  });

  it('learns from the next control without applying it, then applies the scaled value', async () => {
    await page.getByRole('button', { name: 'Intensidade', exact: true }).click();
    expect(await page.locator('.midi-armado').innerText()).toMatch(
      /^armado\s*gire um knob para Intensidade\s*Cancelar$/i,
    );
    const before = (await state(page)).params.intensity;
    await send(page, [0xb0, 7, 10]);
    expect(await rows(page)).toEqual(['CH1 · CC7\n→ Intensidade\n✕']);
    expect(await page.locator('[data-painel="midi"] h3').nth(1).innerText()).toMatch(/^Mapeamentos \(1\)$/i);
    expect((await state(page)).params.intensity).toBe(before);
    await send(page, [0xb0, 7, 64]);
    expect((await state(page)).params.intensity).toBe(64 / 127);
  });

  it('shows channel 16 for status 0xBF, and cancelling disarms without learning', async () => {
    await page.getByRole('button', { name: 'Zoom', exact: true }).click();
    await page.getByRole('button', { name: 'Cancelar aprendizado MIDI' }).click();
    await send(page, [0xbf, 20, 5]);
    expect((await rows(page)).length).toBe(1);
    await page.getByRole('button', { name: 'Zoom', exact: true }).click();
    await send(page, [0xbf, 20, 5]);
    expect((await rows(page))[1]).toMatch(/^CH16 · CC20\n→ Zoom/);
  });

  it('scales each target as its range asks', async () => {
    const cases: [target: string, value: number, read: string, expected: number][] = [
      ['exposure', 0, 'params.exposure', 0.25],
      ['exposure', 127, 'params.exposure', 4],
      ['sensitivity', 0, 'sensitivity', 0.3],
      ['sensitivity', 127, 'sensitivity', 3],
      ['kaleido', 64, 'params.kaleido', (32 * 64) / 127],
      ['speed', 127, 'params.speed', 2],
      ['zoom', 0, 'params.zoom', 0.5],
      ['feedbackRotate', 0, 'analogRack.feedbackRotate', -1],
      ['feedbackZoom', 127, 'analogRack.feedbackZoom', 1.1],
      ['layerOpacity0', 32, 'layers.0.opacity', 32 / 127],
    ];
    for (const [i, [target, value, read, expected]] of cases.entries()) {
      await act(page, `(s) => s.setMidiLearnTarget(${JSON.stringify(target)})`);
      await send(page, [0xb2, 40 + i, 0], [0xb2, 40 + i, value]);
      const got = read.split('.').reduce((o: any, k) => o[k], await state(page));
      expect(got, `${target} at ${value}`).toBeCloseTo(expected, 12);
    }
    // a layer that does not exist is left alone
    await act(page, `(s) => s.setMidiLearnTarget('layerOpacity3')`);
    await send(page, [0xb2, 90, 0], [0xb2, 90, 100]);
    expect((await state(page)).layers.length).toBe(1);
  });

  it('keeps one acting mapping when a control or a target is learned again', async () => {
    // CC7 drives Intensidade; learning it for Matiz moves it there
    await act(page, `(s) => s.setMidiLearnTarget('hue')`);
    await send(page, [0xb0, 7, 0], [0xb0, 7, 127]);
    const s1 = await state(page);
    expect(s1.midiMappings.filter((m: any) => m.cc === 7 && m.channel === 0).map((m: any) => m.target)).toEqual([
      'hue',
    ]);
    expect([s1.params.hue, s1.params.intensity]).toEqual([1, 64 / 127]);
    // Zoom learned again on another knob: the old knob no longer moves it
    await act(page, `(s) => s.setMidiLearnTarget('zoom')`);
    await send(page, [0xbf, 21, 0], [0xbf, 20, 127]);
    const s2 = await state(page);
    expect(s2.midiMappings.filter((m: any) => m.target === 'zoom').map((m: any) => [m.channel, m.cc])).toEqual([
      [15, 21],
    ]);
    expect(s2.params.zoom).toBe(0.5);
    expect(s2.midiMappings.at(-1).target).toBe('zoom');
  });

  it('learns a message that arrives in the same moment the target is armed', async () => {
    const learned = await page.evaluate(() => {
      const w = window as any;
      w.__prismotron.getState().setMidiLearnTarget('warp');
      w.__midi.send([0xb5, 3, 0]);
      w.__midi.send([0xb5, 3, 127]);
      return [w.__prismotron.getState().midiMappings.at(-1), w.__prismotron.getState().params.warp];
    });
    expect(learned).toEqual([{ channel: 5, cc: 3, target: 'warp', label: 'Distorção' }, 1]);
  });

  it('advances one effect per pad press and wraps at both ends of the catalogue', async () => {
    await act(page, `(s) => { s.setMidiLearnTarget('nextPreset'); }`);
    await send(page, [0x99, 36, 100]); // the learning press
    await act(page, `(s) => { s.setPreset('waves'); s.setMidiLearnTarget('prevPreset'); }`);
    await send(page, [0x99, 37, 90]);
    const presets = async () => (await state(page)).preset;
    const PRESS = [0x99, 36, 100];
    const table: [number[][], string][] = [
      [[PRESS], 'fractal'],
      [
        [
          [0x89, 36, 0],
          [0x99, 36, 0],
          [0xe9, 36, 100],
        ],
        'fractal',
      ], // note-off, velocity 0, pitch bend
      [[PRESS, PRESS], 'neon-liquid'],
      [
        [
          [0x99, 37, 1],
          [0x99, 37, 1],
          [0x99, 37, 1],
          [0x99, 37, 1],
        ],
        'sinal-perdido',
      ],
      [[PRESS], 'waves'],
    ];
    for (const [messages, expected] of table) {
      await send(page, ...messages);
      expect(await presets()).toBe(expected);
    }
  });

  it('fires a threshold target once each time a knob rises past the middle', async () => {
    await act(page, `(s) => { s.setPreset('waves'); s.setMidiLearnTarget('nextPreset'); }`);
    await send(page, [0xb1, 50, 0]); // learns knob 50 for nextPreset
    const sweep = (from: number, to: number) => {
      const step = from < to ? 1 : -1;
      const out: number[][] = [];
      for (let v = from; v !== to + step; v += step) out.push([0xb1, 50, v]);
      return out;
    };
    await send(page, ...sweep(0, 127));
    expect((await state(page)).preset).toBe('fractal');
    await send(page, ...sweep(127, 0), ...sweep(0, 63));
    expect((await state(page)).preset).toBe('fractal');
    await send(page, [0xb1, 50, 64], [0xb1, 50, 100], [0xb1, 50, 10], [0xb1, 50, 120]);
    expect((await state(page)).preset).toBe('neon-liquid');
  });

  it('removes a mapping from its row', async () => {
    const before = (await state(page)).midiMappings.length;
    await page.getByRole('button', { name: 'Apagar mapeamento Distorção' }).click();
    const after = (await state(page)).midiMappings;
    expect(after.length).toBe(before - 1);
    expect(after.some((m: any) => m.target === 'warp')).toBe(false);
    expect((await rows(page)).length).toBe(before - 1);
  });

  it('follows controllers being unplugged and plugged', async () => {
    await page.evaluate(() => (window as any).__midi.unplug('k1'));
    expect(await status(page)).toBe('Aguardando controlador MIDI…');
    await page.evaluate(() => (window as any).__midi.plug('k2', 'Pads K2'));
    expect(await status(page)).toBe('Conectado: Pads K2');
    expect(await page.evaluate(() => (window as any).__midi.requests)).toBe(1);
  });
});

describe('MIDI access', () => {
  it('says so when access is refused, and when the browser has no Web MIDI', async () => {
    const refused = await open('refuse');
    await expect.poll(() => status(refused)).toMatch(/^Acesso ao MIDI recusado/);
    expect((await state(refused)).midiConnected).toBe(false);
    await refused.close();
    const absent = await open('absent');
    expect(await absent.locator('[data-painel="midi"] .painel-corpo').innerText()).toBe(
      'Seu navegador não suporta Web MIDI. Use Chrome/Edge no desktop para controlar os visuais com um controlador MIDI físico.',
    );
    await absent.close();
  });
});
