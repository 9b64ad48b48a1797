// Projection mapping at the desk in Chromium: the switch and the K key, dragging a handle, the
// overlay's buttons, and handles that show on the page but never in the canvas's pixels.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { browserForFile } from '../../../tests/support/browser-for-file';
import type { Site } from '../../../tests/support/browser';
import type { Browser } from 'playwright-core';

let site: Site;
let browser: Browser;
browserForFile((s, b) => {
  site = s;
  browser = b;
});

const state = (page: Page) => page.evaluate(() => (window as any).__prismotron.getState());
const handle = (page: Page, name: string) => page.getByRole('button', { name: `Canto ${name}` });

/** RGB of the desk canvas's own pixels at a point of the page (CSS pixels, drawing buffer at 1×). */
async function canvasPixel(page: Page, x: number, y: number): Promise<number[]> {
  // one frame of the stopped renderer, drawn now with the current corners (passed as text so
  // the test runner leaves the import alone)
  await page.evaluate(
    `import('/visual/engineHolder.ts').then((m) => m.engineHolder.current.renderFrame(performance.now()))`,
  );
  return page.evaluate(
    ([x, y]) => {
      const c = document.querySelector('canvas[data-testid="visual-canvas"]') as HTMLCanvasElement;
      const r = c.getBoundingClientRect();
      const o = document.createElement('canvas');
      o.width = c.width;
      o.height = c.height;
      const g = o.getContext('2d')!;
      g.drawImage(c, 0, 0);
      const sx = Math.round(((x - r.left) / r.width) * c.width);
      const sy = Math.round(((y - r.top) / r.height) * c.height);
      return Array.from(g.getImageData(sx, sy, 1, 1).data.slice(0, 3));
    },
    [x, y],
  );
}

/** RGB of the page as shown (screenshot) at a point. */
async function shownPixel(page: Page, x: number, y: number): Promise<number[]> {
  const png = await page.screenshot({ clip: { x, y, width: 1, height: 1 } });
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const o = document.createElement('canvas');
    o.width = o.height = 1;
    const g = o.getContext('2d')!;
    g.drawImage(img, 0, 0);
    return Array.from(g.getImageData(0, 0, 1, 1).data.slice(0, 3));
  }, png.toString('base64'));
}

describe('corner editing at the desk', { timeout: 120_000 }, () => {
  let page: Page;
  const errors: string[] = [];
  beforeAll(async () => {
    // wide layout: the preview stays in view while the Mesa column scrolls to the switch
    page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
    page.setDefaultTimeout(60_000);
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(site.url + 'app.html');
    await page.waitForSelector('canvas[data-testid="visual-canvas"]', { state: 'attached' });
    // a light output that keeps still, so software WebGL keeps up and pixels compare
    await page.evaluate(() => {
      const s = (window as any).__prismotron.getState();
      s.setRenderRes('auto');
      s.setParam('speed', 0);
    });
    // Nothing here needs the picture to move: the renderer's frame loop is stopped so the
    // browser's pointer events do not wait on software-rendered frames (a frame is drawn on
    // demand where pixels are read).
    await page.evaluate(`import('/visual/engineHolder.ts').then((m) => m.engineHolder.current.stop())`);
    await page.locator('[data-painel="controles"] > summary').click();
  });
  afterAll(() => page?.close());

  it('the switch shows the overlay; a dragged handle moves its corner, clamped to the frame', async () => {
    expect(await page.getByTestId('keystone-overlay').count()).toBe(0);
    await page.getByRole('switch', { name: 'Ativar mapeamento keystone' }).check();
    await page.getByTestId('keystone-overlay').waitFor();
    for (const n of ['TL', 'TR', 'BL', 'BR'])
      expect(await handle(page, n).getAttribute('title')).toBe(`Arraste o canto ${n}`);
    expect(await page.getByTestId('keystone-overlay').innerText()).toContain('Arraste os cantos');

    const box = (await page.locator('canvas[data-testid="visual-canvas"]').boundingBox())!;
    const tl = (await handle(page, 'TL').boundingBox())!;
    await page.mouse.move(tl.x + tl.width / 2, tl.y + tl.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + 0.3 * box.width, box.y + 0.2 * box.height, { steps: 4 });
    await page.mouse.move(box.x + 0.1 * box.width, box.y + 0.1 * box.height, { steps: 4 });
    await page.mouse.up();
    const [x, y] = (await state(page)).keystone.tl;
    expect(x).toBeCloseTo(0.1, 2);
    expect(y).toBeCloseTo(0.1, 2);
    // moving after the release changes nothing
    await page.mouse.move(box.x + 0.5 * box.width, box.y + 0.5 * box.height);
    expect((await state(page)).keystone.tl).toEqual([x, y]);

    // beyond the frame the corner stops at its edge
    const br = (await handle(page, 'BR').boundingBox())!;
    await page.mouse.move(br.x + br.width / 2, br.y + br.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width + 60, box.y + box.height + 60, { steps: 4 });
    await page.mouse.up();
    expect((await state(page)).keystone.br).toEqual([1, 1]);
  });

  it('handles show on the page but never in the canvas pixels', async () => {
    const tl = (await handle(page, 'TL').boundingBox())!;
    // inside the handle, above and left of its corner: outside the mapped picture
    const px = tl.x + tl.width / 2 - 6;
    const py = tl.y + tl.height / 2 - 6;
    const shown = await shownPixel(page, px, py);
    expect(shown[0]).toBeLessThan(80);
    expect(shown[1]).toBeGreaterThan(180);
    expect(shown[2]).toBeGreaterThan(180);
    expect(await canvasPixel(page, px, py)).toEqual([0, 0, 0]);
  });

  it('K toggles mapping outside text fields and keeps the corners; Resetar and Concluir', async () => {
    await page.locator('body').click({ position: { x: 5, y: 5 } });
    await page.keyboard.press('k');
    let s = await state(page);
    expect(s.keystoneEnabled).toBe(false);
    expect(s.keystone.tl).not.toEqual([0, 0]);
    expect(await page.getByTestId('keystone-overlay').count()).toBe(0);
    await page.keyboard.press('K');
    expect((await state(page)).keystoneEnabled).toBe(true);

    await page.getByRole('button', { name: 'Resetar' }).click();
    expect((await state(page)).keystone).toEqual({ tl: [0, 0], tr: [1, 0], bl: [0, 1], br: [1, 1] });
    await page.getByRole('button', { name: 'Concluir' }).click();
    s = await state(page);
    expect(s.keystoneEnabled).toBe(false);
    expect(await page.getByRole('switch', { name: 'Ativar mapeamento keystone' }).isChecked()).toBe(false);
    expect(errors).toEqual([]);
  });
});
