// The remote state client in a phone's role, in real Chromium against the real stage server
// (the program started with --sem-janela): the key, gathered writes, late answers, slow reads.
import type { Browser, Page, Route } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { passarApiAoPalco, type Site } from '../../../../tests/support/browser';
import { browserForFile } from '../../../../tests/support/browser-for-file';
import { Program, waitFor } from '../../../../tests/support/programa';

let site: Site;
let browser: Browser;
let program: Program;
let base: string;
let key: string;

browserForFile((s, b) => {
  site = s;
  browser = b;
});

beforeAll(async () => {
  program = await Program.start({ args: ['--sem-janela'] });
  const line = await program.waitForLine('stdout', /^\[palco\] controle do celular em /);
  const m = line.match(/:(\d+)\/remote\?chave=([a-z2-9]{10})$/)!;
  base = `http://127.0.0.1:${m[1]}`;
  key = m[2];
  // the phone page talks to the server it came from: the dev server passes the endpoint on
  passarApiAoPalco(Number(m[1]));
});
afterAll(async () => {
  await program?.close();
});

const lerServidor = async () => (await (await fetch(base + '/api/remote-state')).json()) as any;

async function abrirTelefone(chave: string): Promise<Page> {
  const page = await browser.newPage();
  await page.goto(`${site.url}shared/remote/tests/cliente-harness.html?base=&chave=${chave}`);
  await page.waitForFunction(() => (window as any).harnessReady === true);
  await page.waitForFunction(() => (window as any).remoto?.remoto?.version > 0);
  return page;
}

const conexao = (page: Page) => page.evaluate(() => (window as any).remoto.conexao as string);

describe('a phone in step with the stage server', () => {
  it('shows sem-chave after a refused write although reads succeed, and recovers with a stored key', async () => {
    const page = await abrirTelefone('errada');
    expect(await conexao(page)).toBe('online');
    expect(await page.evaluate(() => (window as any).remoto.enviar({ liveMode: true }))).toBeNull();
    expect(await conexao(page)).toBe('sem-chave');
    // several reads later the refusal still shows
    const lidas = await page.evaluate(() => (window as any).estados.length);
    await page.waitForTimeout(400);
    expect(await conexao(page)).toBe('sem-chave');
    expect((await lerServidor()).liveMode).toBe(false);

    await page.evaluate((k) => (window as any).remoto.guardarChave(`  ${k} `), key);
    // a new key clears the refusal ("ligando", then "online" at the next read)
    await page.waitForFunction(() => (window as any).remoto.conexao !== 'sem-chave');
    const answer = await page.evaluate(() => (window as any).remoto.enviar({ liveMode: true }));
    expect(answer.liveMode).toBe(true);
    expect(await conexao(page)).toBe('online');
    expect(await page.evaluate(() => localStorage.getItem('prismotron:chave-remota'))).toBe(key);
    expect(lidas).toBeGreaterThan(0);
    await page.close();
  });

  it('gathers changes made within the write delay into one write, params and rack combined', async () => {
    const page = await abrirTelefone(key);
    const before = await lerServidor();
    await page.evaluate(() => {
      const r = (window as any).remoto;
      r.publicar({ params: { hue: 0.11 } });
      r.publicar({ params: { zoom: 2.5 }, rack: { mix: 0.4 } });
      r.publicar({ rack: { glide: 0.2 }, liveDwellSec: 30 });
    });
    const after = await waitFor(
      async () => {
        const d = await lerServidor();
        return d.version > before.version ? d : undefined;
      },
      5000,
      'the gathered write',
    );
    await page.waitForTimeout(200);
    const settled = await lerServidor();
    expect(settled.version).toBe(before.version + 1);
    expect(after.params).toMatchObject({ hue: 0.11, zoom: 2.5, intensity: 0.7 });
    expect(after.rack).toMatchObject({ mix: 0.4, glide: 0.2 });
    expect(after.liveDwellSec).toBe(30);
    await page.waitForFunction((v) => (window as any).remoto.remoto.version >= v, after.version);
    await page.close();
  });

  it('never rolls the shown state back to an older answer that arrives late', async () => {
    const page = await abrirTelefone(key);
    let captured!: () => void;
    const held = new Promise<void>((ok) => (captured = ok));
    let released!: () => void;
    const done = new Promise<void>((ok) => (released = ok));
    let armed = true;
    await page.route('**/api/remote-state', async (route: Route) => {
      if (route.request().method() !== 'GET' || !armed) return route.continue();
      armed = false;
      const old = await route.fetch(); // the document as it is now
      captured();
      await new Promise((r) => setTimeout(r, 700));
      await route.fulfill({ response: old });
      released();
    });
    await held;
    const answer = await page.evaluate(() => (window as any).remoto.enviar({ params: { hue: 0.77 } }));
    await done;
    await page.waitForTimeout(150);
    const shown = await page.evaluate(() =>
      (window as any).estados.map((e: any) => e.version).filter((v: any) => v !== null),
    );
    const first = shown.indexOf(answer.version);
    expect(first).toBeGreaterThanOrEqual(0);
    expect(Math.min(...shown.slice(first))).toBe(answer.version);
    expect(await page.evaluate(() => (window as any).remoto.remoto.params.hue)).toBe(0.77);
    await page.close();
  });

  it('keeps one read in flight on a slow network and gives a stuck one up at its deadline', async () => {
    const page = await abrirTelefone(key);
    const times: number[] = [];
    await page.route('**/api/remote-state', async (route: Route) => {
      if (route.request().method() !== 'GET') return route.continue();
      times.push(Date.now());
      await new Promise((r) => setTimeout(r, 5000));
      await route.continue().catch(() => {});
    });
    const start = Date.now();
    await page.waitForFunction(() => (window as any).remoto.conexao === 'offline', undefined, { timeout: 5000 });
    await page.waitForTimeout(3200 - (Date.now() - start));
    const inWindow = times.filter((t) => t >= start);
    // 120 ms polling would have sent about 26 reads; the guard sends one per 1.5 s deadline
    expect(inWindow.length).toBeGreaterThanOrEqual(2);
    expect(inWindow.length).toBeLessThanOrEqual(4);
    await page.unrouteAll({ behavior: 'ignoreErrors' });
    await page.close();
  });
});
