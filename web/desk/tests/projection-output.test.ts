// What reaches the audience, in Chromium: the stage page's address keys, the desk's caption
// panel and its Palco mode.
import type { Browser, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type { Site } from '../../../tests/support/browser';
import { browserForFile } from '../../../tests/support/browser-for-file';
import { ANALOG_PRESETS } from '../../model/analogRack';

let site: Site;
let browser: Browser;
browserForFile((s, b) => {
  site = s;
  browser = b;
});

async function open(path: string, viewport = { width: 640, height: 400 }): Promise<Page> {
  const page = await browser.newPage({ viewport, deviceScaleFactor: 1 });
  page.setDefaultTimeout(150_000);
  await page.goto(site.url + path);
  await page.waitForSelector('canvas[data-testid="visual-canvas"]', { state: 'attached' });
  await page.evaluate(() => (window as any).__prismotron.getState().setRenderRes('auto'));
  return page;
}
const state = (page: Page, keys: string[]) =>
  page.evaluate((keys) => {
    const s = (window as any).__prismotron.getState();
    return JSON.parse(JSON.stringify(Object.fromEntries(keys.map((k) => [k, s[k]]))));
  }, keys);

describe('stage page address', { timeout: 300_000 }, () => {
  it('starts on the effect, look and demo audio its address asks for, and ignores unknown ones', async () => {
    const super8 = ANALOG_PRESETS.find((l) => l.id === 'super8')!.params;
    const cases = [
      [
        'stage.html?preset=nave-infinita&look=super8&demo=1',
        { preset: 'nave-infinita', base: 'nave-infinita', rack: super8, audioSource: 'demo', audioStarted: true },
      ],
      [
        'stage.html?preset=nada&look=nada&demo=0',
        { preset: 'fractal', base: 'fractal', rack: { enabled: false }, audioSource: 'mic', audioStarted: false },
      ],
    ] as const;
    for (const [path, want] of cases) {
      const page = await open(path, { width: 320, height: 180 });
      const s = await state(page, ['preset', 'layers', 'analogRack', 'audioSource', 'audioStarted']);
      expect(
        { preset: s.preset, base: s.layers[0].preset, audioSource: s.audioSource, audioStarted: s.audioStarted },
        path,
      ).toEqual({
        preset: want.preset,
        base: want.base,
        audioSource: want.audioSource,
        audioStarted: want.audioStarted,
      });
      expect(s.analogRack, path).toMatchObject(want.rack);
      await page.close();
    }
  });
});

describe('desk output', { timeout: 300_000 }, () => {
  it('captions: L toggles them outside text fields, lyrics are counted, the text reaches the canvas', async () => {
    const page = await open('app.html');
    await page.locator('[data-painel="legenda"] > summary').click();
    expect(await page.locator('[data-painel="legenda"] .painel-resumo').innerText()).toBe('sem texto na projeção');
    await page.locator('body').press('l');
    expect((await state(page, ['captionEnabled'])).captionEnabled).toBe(true);
    await page.getByRole('textbox', { name: 'Texto da legenda', exact: true }).fill('la la');
    expect((await state(page, ['captionEnabled', 'captionText'])).captionEnabled).toBe(true);
    expect(await page.locator('[data-painel="legenda"] .painel-resumo').innerText()).toBe('"la la"');

    await page.getByRole('tab', { name: 'Letra sincronizada' }).click();
    await page.getByRole('textbox', { name: 'Letra sincronizada' }).fill('[00:00]A\n[00:04.5][00:09]B\nnada');
    await page.getByText(/^Formato \.lrc/).waitFor();
    expect(await page.getByText(/^Formato \.lrc/).innerText()).toBe(
      'Formato .lrc — 3 linhas · sincroniza com a trilha',
    );
    await page.getByRole('button', { name: 'Legenda no topo' }).click();
    expect(await state(page, ['captionMode', 'captionPosition'])).toEqual({
      captionMode: 'lyrics',
      captionPosition: 'top',
    });

    // over a black picture, a green caption at the top half of the preview
    const green = await page.evaluate(async () => {
      const s = (window as any).__prismotron.getState();
      s.setLayers([]);
      s.setCaptionColor('#00ff00');
      s.setCaptionSize(0.14);
      s.setAudioProgress(5, 10, true);
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const c = document.querySelector('canvas[data-testid="visual-canvas"]') as HTMLCanvasElement;
      const o = document.createElement('canvas');
      o.width = 64;
      o.height = 36;
      const g = o.getContext('2d')!;
      g.drawImage(c, 0, 0, 64, 36);
      const d = g.getImageData(0, 0, 64, 36).data;
      const rows = new Set<number>();
      for (let i = 0; i < d.length; i += 4) if (d[i + 1] > 120 && d[i] < 90) rows.add(Math.floor(i / 4 / 64));
      return [...rows];
    });
    expect(green.length).toBeGreaterThan(0);
    expect(Math.max(...green)).toBeLessThan(18);
    await page.close();
  });

  it('Palco mode covers the window with the canvas until Escape', async () => {
    const page = await open('app.html');
    await page.locator('body').press('f');
    const caixa = page.locator('.previa-caixa');
    await page.getByRole('button', { name: 'Sair (Esc)' }).waitFor();
    expect(await caixa.boundingBox()).toEqual({ x: 0, y: 0, width: 640, height: 400 });
    expect(await page.locator('.palco-estado').innerText()).toBe('áudio parado');
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Sair (Esc)' }).waitFor({ state: 'detached' });
    expect((await state(page, ['fullscreen'])).fullscreen).toBe(false);
    expect((await caixa.boundingBox())!.width).toBeLessThan(640);
    await page.close();
  });
});
