// The desk and stage pages in Chromium: panels drive the store, the preview and the stage render.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Site } from '../../../tests/support/browser';
import { browserForFile } from '../../../tests/support/browser-for-file';

let site: Site;
let browser: Browser;

browserForFile((s, b) => {
  site = s;
  browser = b;
});

async function open(
  path: string,
  errors: string[],
  init?: string,
  viewport = { width: 900, height: 560 },
): Promise<Page> {
  const page = await browser.newPage({ viewport });
  // frames at the default 1080 lines are slow in software WebGL until the switch below
  page.setDefaultTimeout(90_000);
  page.on('pageerror', (e) => errors.push(e.message));
  if (init) await page.addInitScript(init);
  await page.goto(site.url + path);
  await page.waitForSelector('canvas[data-testid="visual-canvas"]', { state: 'attached' });
  // a light output so software WebGL keeps up
  await page.evaluate(() => (window as any).__prismotron.getState().setRenderRes('auto'));
  return page;
}

/** Luma spread of the canvas picture, sampled down to 48 × 27. */
function canvasSpread(page: Page): Promise<number> {
  return page.evaluate(async () => {
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const c = document.querySelector('canvas[data-testid="visual-canvas"]') as HTMLCanvasElement;
    const o = document.createElement('canvas');
    o.width = 48;
    o.height = 27;
    const g = o.getContext('2d')!;
    g.drawImage(c, 0, 0, 48, 27);
    const d = g.getImageData(0, 0, 48, 27).data;
    let s = 0;
    let s2 = 0;
    for (let i = 0; i < d.length; i += 4) {
      const l = 0.299 * d[i] + 0.587 * d[i + 1] + 0.114 * d[i + 2];
      s += l;
      s2 += l * l;
    }
    const n = d.length / 4;
    return Math.sqrt(s2 / n - (s / n) ** 2);
  });
}

const state = (page: Page) => page.evaluate(() => (window as any).__prismotron.getState());
const summary = (page: Page, panel: string) =>
  page.locator(`[data-painel="${panel}"] > summary .painel-resumo`).innerText();

describe('desk page', { timeout: 120_000 }, () => {
  // One page for the whole group: software WebGL makes each page start costly.
  let page: Page;
  const errors: string[] = [];
  beforeAll(async () => {
    page = await open('app.html', errors, `localStorage.setItem('prismotron:saved-shows', '{not json')`);
  });
  afterAll(() => page?.close());

  it('starts with no scenes when the stored list is not JSON, and shows the default summaries', async () => {
    expect((await state(page)).savedShows).toEqual([]);
    expect(await summary(page, 'visuais')).toBe('28 efeitos · no ar: Fractal');
    expect(await page.locator('.visuais-cabeca .selo').innerText()).toMatch(/^no ar$/i);
    // (Controles starts closed: its texts are read without layout)
    const groups = await page.locator('.grupo > summary .painel-resumo').allTextContents();
    expect(groups).toEqual(['zoom 1.00× · sem simetria', 'matiz 180° · sat 100%', '70% · 1.00×']);
    expect(await summary(page, 'camadas')).toBe('1 de 1 ativas');
    expect(await canvasSpread(page)).toBeGreaterThan(5);
    expect(errors).toEqual([]);
  });

  it('the start-up loader keeps the stored scenes that are still scenes', async () => {
    const scene = { id: '1-abcdef', name: 'Abertura', preset: 'waves', createdAt: 1 };
    // the page's own store module (the dev server hands out the same instance); passed as text
    // so the test runner leaves the import alone
    const saved = await page.evaluate(`(async () => {
      localStorage.setItem('prismotron:saved-shows', ${JSON.stringify(JSON.stringify([null, { id: '2-x', name: 'sem efeito', createdAt: 2 }, scene]))});
      const store = await import('/shared/store/index.ts');
      store.loadSavedShows();
      return store.useStore.getState().savedShows.map((s) => [s.id, s.name, s.preset, s.layers.length]);
    })()`);
    expect(saved).toEqual([['1-abcdef', 'Abertura', 'waves', 1]]);
  });

  it('picker tiles, layer cards and sliders drive the store', async () => {
    // The preview is not looked at here: stop its frame loop so the browser's clicks do not wait
    // on software-rendered frames.
    await page.evaluate(`import('/visual/engineHolder.ts').then((m) => m.engineHolder.current.stop())`);

    await page.click('.visuais-grade [data-preset="waves"]');
    const s = await state(page);
    expect([s.preset, s.layers[0].preset]).toEqual(['waves', 'waves']);
    expect(await summary(page, 'visuais')).toBe('28 efeitos · no ar: Ondas');

    const shader = page.getByRole('button', { name: 'Shader', exact: true });
    for (let i = 0; i < 3; i++) await shader.click();
    expect(await page.locator('.camada').count()).toBe(4);
    expect(await shader.isDisabled()).toBe(true);
    expect(await page.getByRole('button', { name: 'Mídia' }).isDisabled()).toBe(true);
    expect(await page.locator('.contagem').innerText()).toBe('4/4 camadas');

    // removing needs a second click
    // (clicked from inside the page: software WebGL makes the browser's own click waits slower
    // than the 3 s confirmation window on a loaded machine)
    const remove = page.getByRole('button', { name: 'Remover camada L2' });
    const texts = await remove.evaluate(async (b: HTMLButtonElement) => {
      b.click();
      await new Promise((r) => setTimeout(r, 0));
      const during = b.innerText;
      b.click();
      await new Promise((r) => setTimeout(r, 0));
      return during;
    });
    expect(texts).toBe('Confirmar?');
    expect((await state(page)).layers).toHaveLength(3);
    // a single click expires after 3 s and removes nothing
    const removeL3 = page.getByRole('button', { name: 'Remover camada L3' });
    await removeL3.evaluate((b: HTMLButtonElement) => b.click());
    expect(await removeL3.innerText()).toBe('Confirmar?');
    await page.waitForFunction(() => !document.body.innerText.includes('Confirmar?'), null, { timeout: 8000 });
    expect((await state(page)).layers).toHaveLength(3);

    // switching the base off hides it
    await page.locator('[data-camada="BASE"]').getByRole('switch', { name: 'Ativar camada' }).uncheck();
    expect(await page.locator('.visuais-cabeca .selo').innerText()).toMatch(/^oculto$/i);
    expect(await summary(page, 'camadas')).toBe('2 de 3 ativas');

    // blend menu of the second card
    await page.locator('[data-camada="L2"] select').selectOption({ label: 'Diferença' });
    expect((await state(page)).layers[1].blendMode).toBe('difference');

    await page.locator('[data-painel="controles"] > summary').click();
    await page.getByRole('slider', { name: 'Simetria' }).fill('2');
    expect(await page.locator('.grupo > summary .painel-resumo').first().innerText()).toBe('zoom 1.00× · 2 lados');
    expect((await state(page)).params.kaleido).toBe(2);

    // number keys pick catalogue entries 1 to 9, but not while typing in a text field
    await page.keyboard.press('3');
    expect((await state(page)).preset).toBe('glitch');
    await page.evaluate(() => {
      const input = document.createElement('input');
      input.id = 'campo';
      document.body.appendChild(input);
    });
    await page.focus('#campo');
    await page.keyboard.press('5');
    expect((await state(page)).preset).toBe('glitch');
    await page.locator('#campo').blur();

    await page.getByRole('button', { name: 'Gelo' }).click();
    expect((await state(page)).params.colorMode).toBe('ice');
    // (a 4K output would stall software WebGL: click and switch back to auto inside the page)
    const hint = await page.getByRole('button', { name: '4K' }).evaluate(async (b: HTMLButtonElement) => {
      b.click();
      await new Promise((r) => setTimeout(r, 0));
      const res = (window as any).__prismotron.getState().renderRes;
      const text = document.querySelector('.botoes-res + .dica')!.textContent;
      (window as any).__prismotron.getState().setRenderRes('auto');
      return [res, text];
    });
    expect(hint).toEqual(['2160', '2160 linhas — máximo; exige GPU folgada']);
    expect(errors).toEqual([]);
  });
});

describe('stage page', { timeout: 120_000 }, () => {
  it('shows the renderer alone over the whole viewport', async () => {
    const errors: string[] = [];
    const page = await open('stage.html', errors, undefined, { width: 480, height: 270 });
    const box = await page.locator('canvas[data-testid="visual-canvas"]').boundingBox();
    expect(box).toEqual({ x: 0, y: 0, width: 480, height: 270 });
    expect(await canvasSpread(page)).toBeGreaterThan(5);
    expect(await page.locator('.visuais-grade').count()).toBe(0);
    expect(errors).toEqual([]);
    await page.close();
  });
});
