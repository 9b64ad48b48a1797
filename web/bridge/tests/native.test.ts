import type { Browser, Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import type { Site } from '../../../tests/support/browser';
import { browserForFile } from '../../../tests/support/browser-for-file';

// A fake bridge the page sees as the program's: records calls, answers from a table.
const FAKE_BRIDGE = `
  window.__calls = [];
  window.__answers = {};
  window.__listeners = {};
  window.__PRISMOTRON__ = {
    core: { invoke(cmd, args) {
      window.__calls.push([cmd, args]);
      const a = window.__answers[cmd];
      if (!a) return Promise.reject('comando desconhecido: ' + cmd);
      return a.ok ? Promise.resolve(a.value) : Promise.reject(a.error);
    } },
    event: { listen(name, handler) {
      if (window.__listenFails) return Promise.reject('sem eventos');
      (window.__listeners[name] ||= []).push(handler);
      return Promise.resolve(() => { window.__listeners[name] = window.__listeners[name].filter(h => h !== handler); });
    } },
  };`;

let site: Site;
let browser: Browser;
let page: Page;
let warnings: string[];

async function openHarness(withBridge: boolean) {
  page = await browser.newPage();
  warnings = [];
  page.on('console', (m) => {
    if (m.type() === 'warning') warnings.push(m.text());
  });
  if (withBridge) await page.addInitScript(FAKE_BRIDGE);
  await page.goto(site.url + 'bridge/tests/native-harness.html');
  await page.waitForFunction(() => (window as any).harnessReady === true);
}

browserForFile((s, b) => {
  site = s;
  browser = b;
});

const QUIET = [
  ['openProjection', [], 'abrir_projecao', {}],
  ['setProjectionFullScreen', [true], 'projecao_tela_cheia', { cheia: true }],
  ['saveToDownloads', ['a.json', 'ç'], 'salvar_em_downloads', { nome: 'a.json', conteudo: 'ç' }],
  ['stageServerInfo', [], 'info_palco', {}],
  ['readRemoteState', [], 'estado_remoto', {}],
  ['writeRemoteState', [{ preset: 'waves' }], 'estado_remoto_gravar', { patch: { preset: 'waves' } }],
  ['currentAudioSource', [], 'audio_atual', {}],
  ['readAudioLevels', [], 'audio_niveis', {}],
  ['stopAudioCapture', [], 'audio_parar', {}],
] as const;

describe('outside the program', () => {
  beforeEach(() => openHarness(false));

  it('reports no app, answers null quietly, [] for apps and refuses a capture', async () => {
    const r = await page.evaluate(async (quiet) => {
      const d = (window as any).desktop;
      const results: unknown[] = [];
      for (const [fn, args] of quiet) results.push(await d[fn](...args));
      let capturar = '';
      try {
        await d.captureAudioApp('org.x');
      } catch (e) {
        capturar = (e as Error).message;
      }
      return {
        noApp: d.insideProgram(),
        results,
        apps: await d.listAudioApps(),
        capturar,
        ouvir: await d.listenToStageServer(() => {}),
      };
    }, QUIET as any);
    expect(r.noApp).toBe(false);
    expect(r.results).toEqual(QUIET.map(() => null));
    expect(r.apps).toEqual([]);
    expect(r.capturar).toBe('fora do app');
    expect(r.ouvir).toBeNull();
    expect(warnings).toEqual([]);
  });
});

describe('inside the program', () => {
  beforeEach(() => openHarness(true));

  it('calls each command with its exact argument keys and passes results through', async () => {
    const r = await page.evaluate(async (quiet) => {
      const w = window as any;
      for (const [, , cmd] of quiet) w.__answers[cmd] = { ok: true, value: { from: cmd } };
      const results: unknown[] = [];
      for (const [fn, args] of quiet) results.push(await w.desktop[fn](...args));
      return { noApp: w.desktop.insideProgram(), results, calls: w.__calls };
    }, QUIET as any);
    expect(r.noApp).toBe(true);
    expect(r.calls).toEqual(QUIET.map(([, , cmd, args]) => [cmd, args]));
    expect(r.results).toEqual(QUIET.map(([, , cmd]) => ({ from: cmd })));
  });

  it('quiet wrappers log "[desktop] <command> falhou:" and resolve null on failure', async () => {
    const r = await page.evaluate(async () => {
      const d = (window as any).desktop;
      (window as any).__answers.projecao_tela_cheia = { ok: false, error: 'a janela de projeção não está aberta' };
      return [await d.setProjectionFullScreen(true), await d.stageServerInfo()];
    });
    expect(r).toEqual([null, null]);
    expect(warnings).toEqual([
      '[desktop] projecao_tela_cheia falhou: a janela de projeção não está aberta',
      '[desktop] info_palco falhou: comando desconhecido: info_palco',
    ]);
  });

  it('audioApps and audioCapturar let errors reach the caller', async () => {
    const r = await page.evaluate(async () => {
      const w = window as any;
      w.__answers.audio_apps = { ok: false, error: 'sem servidor de som' };
      w.__answers.audio_capturar = { ok: false, error: 'org.x não está mais aberto' };
      const caught: unknown[] = [];
      for (const call of [() => w.desktop.listAudioApps(), () => w.desktop.captureAudioApp('org.x')]) {
        try {
          await call();
        } catch (e) {
          caught.push(e);
        }
      }
      return { caught, calls: w.__calls };
    });
    expect(r.caught).toEqual(['sem servidor de som', 'org.x não está mais aberto']);
    expect(r.calls[1]).toEqual(['audio_capturar', { bundle: 'org.x' }]);
    expect(warnings).toEqual([]);
  });

  it('ouvirPalco hands each payload to the handler, unsubscribes, and yields null when listening fails', async () => {
    const r = await page.evaluate(async () => {
      const w = window as any;
      const got: unknown[] = [];
      const unlisten = await w.desktop.listenToStageServer((doc: unknown) => got.push(doc));
      w.__listeners['palco:estado'].forEach((h: any) => h({ payload: { version: 2 } }));
      unlisten();
      const left = w.__listeners['palco:estado'].length;
      w.__listenFails = true;
      const failed = await w.desktop.listenToStageServer(() => {});
      return { got, left, failed };
    });
    expect(r).toEqual({ got: [{ version: 2 }], left: 0, failed: null });
  });
});
