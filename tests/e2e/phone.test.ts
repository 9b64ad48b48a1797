// A phone (headless Chromium, mobile emulation) on the real program's stage server, with the
// desk and the projection window running under Xvfb: the key, the tabs, a fader reaching both
// windows, an effect, layer commands confirmed by the desk, a command the desk cannot carry out,
// and a program that went away.
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium } from '../support/browser';
import {
  brilho,
  CELULAR,
  daLoja,
  encaminhar,
  enderecoDoPalco,
  lerDocumento,
  projecaoPequena,
} from '../support/celular';
import { Program, waitFor, type CdpPage } from '../support/programa';

let program: Program;
let desk: CdpPage;
let stage: CdpPage;
let browser: Browser;
let ctx: BrowserContext;
let phone: Page;
let base: string;
let key: string;
const erros: string[] = [];

const documento = () => lerDocumento(base);

beforeAll(async () => {
  program = await Program.start();
  const e = await enderecoDoPalco(program);
  base = `http://127.0.0.1:${e.port}`;
  key = e.key;
  desk = await program.page('/app.html');
  stage = await projecaoPequena(program, desk, base, key);
  browser = await launchChromium();
  ctx = await browser.newContext(CELULAR);
  phone = await ctx.newPage();
  phone.on('pageerror', (err) => erros.push(err.message));
  await phone.goto(`${base}/remote?chave=${key}`);
  await phone.getByRole('tab', { name: 'Visual' }).waitFor();
});
afterAll(async () => {
  await browser?.close();
  await program?.close();
});

describe('the phone remote', () => {
  it('keeps the key, opens the tab its address names, and asks for a key when writes are refused', async () => {
    expect(await phone.evaluate(() => localStorage.getItem('prismotron:chave-remota'))).toBe(key);
    const outra = await ctx.newPage();
    for (const [aba, aberta] of [
      ['camera', 'Câmera'],
      ['nenhuma', 'Visual'],
      ['palco', 'Palco'],
    ]) {
      await outra.goto(`${base}/remote?aba=${aba}`);
      await expect.poll(() => outra.getByRole('tab', { selected: true }).textContent()).toBe(aberta);
    }
    // the key stored from the first visit is what this page writes with
    await outra.getByRole('button', { name: 'Coreografada' }).click();
    await expect.poll(async () => (await documento()).transicaoCorte).toBe(false);
    await outra.getByRole('button', { name: 'Corte seco' }).click();
    await expect.poll(async () => (await documento()).transicaoCorte).toBe(true);

    // a wrong stored key: the remote shows (reads need none) until the first write is refused
    await outra.evaluate(() => localStorage.setItem('prismotron:chave-remota', 'errada'));
    await outra.goto(`${base}/remote?aba=palco`);
    await outra.getByRole('button', { name: 'Coreografada' }).click();
    await outra.getByRole('heading', { name: 'Este palco pede chave' }).waitFor();
    await outra.getByPlaceholder('chave do palco').fill(` ${key} `);
    await outra.getByRole('button', { name: 'Conectar' }).click();
    await outra.getByRole('tab', { name: 'Palco' }).waitFor();
    expect(await outra.evaluate(() => localStorage.getItem('prismotron:chave-remota'))).toBe(key);
    await outra.close();
  });

  it('moves "Intensidade" on the phone into both windows, and the projection darkens', async () => {
    const fader = phone.getByRole('slider', { name: 'Intensidade' });
    const ate = async (v: number) => {
      await fader.focus();
      await fader.press(v === 0 ? 'Home' : 'End');
      for (const [nome, janela] of [
        ['desk', desk],
        ['projection', stage],
      ] as const)
        await waitFor(
          async () => (await daLoja<number>(janela, 's.params.intensity')) === v || undefined,
          5000,
          `intensity ${v} in the ${nome} store`,
        );
      // the picture moves: average a few frames
      let soma = 0;
      for (let i = 0; i < 6; i++) {
        await new Promise((r) => setTimeout(r, 150));
        soma += await brilho(stage);
      }
      return soma / 6;
    };
    const claro = await ate(1);
    const escuro = await ate(0);
    expect(escuro).toBeLessThan(claro * 0.85);
  });

  it('changes the effect of the base layer with an effect button', async () => {
    await phone.getByRole('button', { name: 'Glitch', exact: true }).click();
    await waitFor(
      async () => (await daLoja<string>(desk, 's.preset')) === 'glitch' || undefined,
      5000,
      'the desk preset',
    );
    expect(await daLoja<string>(desk, 's.layers[0].preset')).toBe('glitch');
    await expect.poll(async () => (await documento()).camadas[0].preset).toBe('glitch');
    await expect.poll(() => daLoja<string>(stage, 's.preset')).toBe('glitch');
  });

  it('adds layers by command up to the full stack, each confirmed by the desk', async () => {
    while ((await documento()).camadas.length < 4) {
      const n = (await documento()).camadas.length;
      const botao = phone.getByRole('button', { name: /^Camada( aguardando| falhou)?$/ });
      await botao.click();
      await waitFor(
        async () => ((await documento()).camadas.length === n + 1 ? true : undefined),
        5000,
        `layer ${n + 1}`,
      );
      const d = await documento();
      expect(d.comando.nome).toBe('camada-adicionar');
      expect(d.comandoFeito).toBe(d.comando.id);
    }
    await phone.getByText('4 de 4 — pilha cheia').waitFor();
    expect(await phone.getByRole('button', { name: /^Camada$/ }).count()).toBe(0);
  });

  it('keeps a layer toggle sent right after a fader move of the same layer list', async () => {
    await phone.getByRole('tab', { name: 'Visual' }).click();
    const antes = (await documento()).camadas[0];
    // two touches one frame apart: the opacity waits for the delayed write, the toggle goes at once
    await phone.evaluate(async () => {
      const fader = document.querySelector('[role=slider][aria-label="Opacidade"]') as HTMLElement;
      fader.focus();
      fader.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowLeft', bubbles: true }));
      await new Promise((r) => requestAnimationFrame(r));
      (document.querySelector('.camada .pedal-chave') as HTMLButtonElement).click();
    });
    // the delayed write of the opacity is the later of the two
    const depois = await waitFor(
      async () => {
        const c = (await documento()).camadas[0];
        return Math.abs(c.opacity - (antes.opacity - 0.01)) < 1e-5 ? c : undefined;
      },
      10_000,
      'the fader’s delayed write in the document',
    );
    expect(depois.enabled).toBe(!antes.enabled);
    // the phone shows what the document holds, not its own older copy of the list
    await expect
      .poll(() => phone.locator('.camada .pedal-chave').first().textContent())
      .toBe(antes.enabled ? 'Off' : 'On');
    await phone.locator('.camada .pedal-chave').first().click(); // back on
    await expect.poll(async () => (await documento()).camadas[0].enabled).toBe(antes.enabled);
  });

  it('saves what is on air as a scene from the phone, and loads it back into both windows', async () => {
    await daLoja(desk, `(s.setPreset('kaleidoscope'), s.setParams({ hue: 0.31, zoom: 1.7 }), true)`);
    await waitFor(
      async () =>
        ((await documento()).camadas[0].preset === 'kaleidoscope' && (await documento()).params.hue === 0.31) ||
        undefined,
      10_000,
      'the look in the document',
    );
    await phone.getByRole('tab', { name: 'Cenas' }).click();
    await phone.getByLabel('Nome da cena').fill('Abertura');
    await phone.getByRole('button', { name: /Guardar cena/ }).click();

    // the desk saved it in its library, reported the command, and the phone lists it
    const cena = await waitFor(
      async () => (await daLoja<any[]>(desk, 's.savedShows')).find((c) => c.name === 'Abertura'),
      10_000,
      'the scene in the desk library',
    );
    expect(cena).toMatchObject({ preset: 'kaleidoscope', params: expect.objectContaining({ hue: 0.31, zoom: 1.7 }) });
    await expect
      .poll(async () => (await documento()).cenas)
      .toContainEqual({ id: cena.id, nome: 'Abertura', preset: 'kaleidoscope' });
    let d = await documento();
    expect(d.comando).toMatchObject({ nome: 'cena-salvar', valor: 'Abertura' });
    expect(d.comandoFeito).toBe(d.comando.id);
    const botao = phone.getByRole('button', { name: /Abertura/ });
    await botao.waitFor();
    await expect.poll(() => phone.getByRole('button', { name: /Guardar cena/ }).getAttribute('data-estado')).toBeNull();

    // another look goes on air, then the phone brings the scene back
    await daLoja(desk, `(s.setPreset('waves'), s.setParams({ hue: 0.72, zoom: 1 }), true)`);
    for (const [nome, janela] of [
      ['desk', desk],
      ['projection', stage],
    ] as const)
      await waitFor(
        async () => (await daLoja<boolean>(janela, `s.preset === 'waves' && s.params.hue === 0.72`)) || undefined,
        10_000,
        `the other look in the ${nome}`,
      );
    await botao.click();
    for (const [nome, janela] of [
      ['desk', desk],
      ['projection', stage],
    ] as const)
      await waitFor(
        async () =>
          (await daLoja<boolean>(
            janela,
            `s.preset === 'kaleidoscope' && s.params.hue === 0.31 && s.params.zoom === 1.7`,
          )) || undefined,
        10_000,
        `the scene back in the ${nome}`,
      );
    d = await waitFor(
      async () => {
        const x = await documento();
        return x.comando?.nome === 'cena' && x.comandoFeito === x.comando.id ? x : undefined;
      },
      10_000,
      'the load reported',
    );
    expect(d.comando.valor).toBe(cena.id);
    expect(d.cenaAtiva).toBe(cena.id);
    await expect.poll(() => botao.getAttribute('data-estado')).toBeNull();
  });

  it('shows "falhou" on a scene the desk does not have, once the deadline passes', async () => {
    // the phone still lists a scene the desk no longer has
    await phone.route('**/api/remote-state', async (route) => {
      const q = route.request();
      const doc = await encaminhar(base, q.method(), q.headers(), q.postData());
      doc.cenas = [{ id: 'cena-fantasma', nome: 'Fantasma', preset: 'waves' }];
      doc.version += 1; // newer than what the phone shows, so it takes the list
      await route.fulfill({ json: doc });
    });
    await phone.getByRole('tab', { name: 'Cenas' }).click();
    const botao = phone.getByRole('button', { name: /Fantasma/ });
    const enviado = Date.now();
    await botao.click();
    await expect.poll(() => botao.getAttribute('data-estado')).toBe('aguardando');
    await expect.poll(() => botao.getAttribute('data-estado'), { timeout: 5000 }).toBe('falhou');
    expect(Date.now() - enviado).toBeGreaterThanOrEqual(1400);
    const d = await documento();
    expect(d.comando).toMatchObject({ nome: 'cena', valor: 'cena-fantasma' });
    expect(d.comandoFeito).not.toBe(d.comando.id);
    await phone.unrouteAll({ behavior: 'wait' });
  });

  it('says "sem palco" once the program is gone', async () => {
    expect(erros).toEqual([]);
    await program.close();
    await expect.poll(() => phone.locator('.topo-status').textContent(), { timeout: 10_000 }).toMatch(/^sem palco/);
    expect(await phone.locator('.luz').getAttribute('data-conexao')).toBe('offline');
  });
});
