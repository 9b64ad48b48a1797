// The desk's "FX ao vivo" panel and the media side of "Camadas" in Chromium: looks, switches,
// quick sliders and the camera box (fake device) drive the store.
import type { Page } from 'playwright-core';
import { beforeAll, afterAll, describe, expect, it } from 'vitest';
import { FAKE_MEDIA_FLAGS } from '../../../tests/support/browser';
import { browserForFile } from '../../../tests/support/browser-for-file';

let page: Page;
const errors: string[] = [];
let ready: () => void;
const opened = new Promise<void>((r) => (ready = r));

browserForFile(
  async (site, browser) => {
    page = await browser.newPage({ viewport: { width: 900, height: 700 } });
    page.setDefaultTimeout(60_000);
    page.on('pageerror', (e) => errors.push(e.message));
    // the panels are under test, not the picture: no animation frames, so software WebGL never
    // draws the preview at 1080 lines while the test clicks
    await page.addInitScript('window.requestAnimationFrame = () => 0;');
    await page.goto(site.url + 'app.html');
    await page.waitForSelector('[data-painel="fx"]');
    ready();
  },
  () => FAKE_MEDIA_FLAGS,
);

const rack = () => page.evaluate(() => (window as any).__prismotron.getState().analogRack);
const fx = () => page.locator('[data-painel="fx"]');

describe('FX ao vivo', () => {
  beforeAll(() => opened);
  afterAll(() => expect(errors).toEqual([]));

  it('switches on and off from its header, with its summary', async () => {
    const summary = fx().locator('> summary .painel-resumo');
    expect(await summary.innerText()).toBe('Presets rápidos de feedback, RGB e VHS');
    await fx().getByRole('button', { name: 'Ligar efeitos ao vivo' }).click();
    expect((await rack()).enabled).toBe(true);
    expect(await summary.innerText()).toBe('0 módulos ativos · feedback, RGB e VHS');
    expect(await fx().getByRole('button', { name: 'Desligar efeitos ao vivo' }).innerText()).toBe('No ar');
    expect(await fx().getAttribute('open')).not.toBeNull(); // the button did not fold the panel
  });

  it('a look applies whole and is marked until a slider moves; "Zerar FX" resets', async () => {
    await fx().getByTitle('Super 8 — Filme granulado, quente, vinheta forte e gate weave').click();
    expect(await rack()).toMatchObject({
      enabled: true,
      crtEnabled: true,
      crtIntensity: 0.6,
      lumaNoise: 0.45,
      rgbGainR: 1.15,
    });
    expect(await fx().locator('.look-ativo').innerText()).toContain('SUPER 8');
    expect(await fx().locator('> summary .painel-resumo').innerText()).toBe('2 módulos ativos · feedback, RGB e VHS');
    // VHS shows the CRT intensity; Rastro shows 0 with the feedback off
    expect(await fx().getByRole('slider', { name: 'VHS' }).inputValue()).toBe('0.6');
    expect(await fx().getByRole('slider', { name: 'Rastro' }).inputValue()).toBe('0');
    await fx().getByRole('slider', { name: 'Rastro' }).fill('0.5');
    expect(await rack()).toMatchObject({ feedbackEnabled: true, feedbackAmount: 0.5 });
    expect(await fx().locator('.look-ativo').count()).toBe(0);
    expect(await fx().getByRole('button', { name: 'Limpar rastro' }).isDisabled()).toBe(false);
    await fx().getByRole('button', { name: 'Congelar' }).click();
    expect((await rack()).feedbackFreeze).toBe(true);
    await fx().getByRole('button', { name: 'Zerar FX' }).click();
    expect(await rack()).toMatchObject({
      enabled: false,
      feedbackEnabled: false,
      crtEnabled: false,
      feedbackFreeze: false,
    });
    expect(await fx().getByRole('button', { name: 'Limpar rastro' }).isDisabled()).toBe(true);
  });

  it('a module switch in "Ajuste fino" turns the rack on with it, and off alone', async () => {
    await fx().locator('[data-grupo="ajuste-fino"] > summary').click();
    const group = fx().locator('[data-modulo="enhancerEnabled"]');
    await group.locator('> summary').click();
    await group.getByRole('switch', { name: 'Enhancer' }).check();
    expect(await rack()).toMatchObject({ enabled: true, enhancerEnabled: true });
    await group.getByRole('slider', { name: 'Gain R' }).fill('1.5');
    expect(await group.locator('> summary .painel-resumo').innerText()).toBe('brilho 0.00 · RGB 1.5/1.0/1.0');
    await group.getByRole('switch', { name: 'Enhancer' }).uncheck();
    expect(await rack()).toMatchObject({ enabled: true, enhancerEnabled: false });
    expect(
      await fx()
        .getByRole('slider', { name: 'Glide (suavidade dos controles)' })
        .locator('xpath=..')
        .locator('output')
        .innerText(),
    ).toBe('120ms');
  });
});

describe('media in "Camadas"', () => {
  beforeAll(() => opened);

  it('a media card has fit and colour-key controls that drive its layer', async () => {
    await page.evaluate(() => {
      const s = (window as any).__prismotron.getState();
      s.addMediaLayer('image', 'blob:nada', 'logo.png', 10, 10, false);
    });
    const card = page.locator('[data-camada="L2"]');
    await card.getByRole('combobox').first().selectOption({ label: 'Preencher' });
    await card.getByRole('switch', { name: 'Chroma key (remover cor de fundo)' }).check();
    await card.getByRole('slider', { name: 'Tolerância do chroma' }).fill('0.25');
    await card.getByTitle('Cor-chave (fundo a remover)').fill('#0000ff');
    const layer = await page.evaluate(() => (window as any).__prismotron.getState().layers[1]);
    expect(layer).toMatchObject({ fit: 'cover', chromaEnabled: true, chromaThreshold: 0.25, chromaColor: [0, 0, 1] });
  });

  it('"Conectar câmera" adds a live camera layer from the fake device', async () => {
    const box = page.locator('[data-camera]');
    expect(await box.locator('.chip').innerText()).toBe('Desligada');
    await box.getByRole('button', { name: 'Conectar câmera' }).click();
    await page.waitForFunction(
      () => (window as any).__prismotron.getState().layers.some((l: any) => l.kind === 'camera'),
      null,
      { polling: 100 },
    );
    await expect.poll(() => box.locator('.chip').innerText()).toBe('Ao vivo');
    expect(await box.getByRole('button', { name: 'Reconectar sinal' }).count()).toBe(1);
    // removing the camera layer stops the stream
    await page.evaluate(() => {
      const s = (window as any).__prismotron.getState();
      s.removeLayer(s.layers.find((l: any) => l.kind === 'camera').id);
    });
    await expect.poll(() => box.locator('.chip').innerText()).toBe('Desligada');
  });
});
