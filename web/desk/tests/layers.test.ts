// The layer cards sorted by their handle in Chromium: by keyboard (with what a screen reader hears)
// and by mouse and touch drags. Each move must change the store's order and the picture, whose top
// layer is the one drawn last.
import type { Browser, CDPSession, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Site } from '../../../tests/support/browser';
import { browserForFile } from '../../../tests/support/browser-for-file';

let site: Site;
let browser: Browser;
browserForFile((s, b) => {
  site = s;
  browser = b;
});

const COLOURS = { vermelho: [255, 0, 0], verde: [0, 255, 0], azul: [0, 0, 255] } as const;
type Colour = keyof typeof COLOURS;

/** Names of the layers above the base, bottom to top, as the store holds them. */
const order = (page: Page) =>
  page.evaluate(() =>
    (window as any).__prismotron
      .getState()
      .layers.slice(1)
      .map((l: { mediaName: string }) => l.mediaName.replace('.png', '')),
  );

/** The colour the picture shows at its centre, after one frame drawn now. */
async function picture(page: Page): Promise<Colour | number[]> {
  await page.evaluate(
    `import('/visual/engineHolder.ts').then((m) => m.engineHolder.current.renderFrame(performance.now()))`,
  );
  const rgb = await page.evaluate(() => {
    const c = document.querySelector('canvas[data-testid="visual-canvas"]') as HTMLCanvasElement;
    const o = document.createElement('canvas');
    o.width = c.width;
    o.height = c.height;
    const g = o.getContext('2d')!;
    g.drawImage(c, 0, 0);
    return Array.from(g.getImageData(c.width >> 1, c.height >> 1, 1, 1).data.slice(0, 3));
  });
  const hit = Object.entries(COLOURS).find(([, want]) => want.every((v, i) => Math.abs(v - rgb[i]) < 60));
  return hit ? (hit[0] as Colour) : rgb;
}

/** Polls with room for a loaded machine drawing in software. */
const soon = <T>(f: () => Promise<T>) => expect.poll(f, { timeout: 30_000 });

const announced = (page: Page) => page.locator('[id^="DndLiveRegion"]').innerText();
const handle = (page: Page, slot: string) => page.getByRole('button', { name: `Reordenar camada ${slot}` });

/** Puts a card's top at `y` px below the top of the Mesa column. */
async function placeCard(page: Page, slot: string, y: number) {
  await page.evaluate(
    ([slot, y]) => {
      const col = document.querySelector('.coluna-mesa') as HTMLElement;
      const card = document.querySelector(`[data-camada="${slot}"]`)!;
      col.scrollTop += card.getBoundingClientRect().top - col.getBoundingClientRect().top - Number(y);
    },
    [slot, y],
  );
}

describe('layer cards sorted by their handle', { timeout: 180_000 }, () => {
  let page: Page;
  const errors: string[] = [];
  beforeAll(async () => {
    page = await browser.newPage({ viewport: { width: 1280, height: 700 }, deviceScaleFactor: 1, hasTouch: true });
    page.setDefaultTimeout(90_000);
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(site.url + 'app.html');
    await page.waitForSelector('[data-painel="camadas"]');
    // frames are drawn on demand where the picture is read; a small picture, no post effects
    await page.evaluate(`import('/visual/engineHolder.ts').then((m) => m.engineHolder.current.stop())`);
    await page.evaluate(async () => {
      const s = (window as any).__prismotron.getState();
      s.setRenderRes('auto');
      s.setAnalogParams({ enabled: false });
      s.setLayers([s.layers[0]]);
      for (const [name, css] of [
        ['vermelho', '#f00'],
        ['verde', '#0f0'],
        ['azul', '#00f'],
      ]) {
        const c = document.createElement('canvas');
        c.width = c.height = 8;
        const g = c.getContext('2d')!;
        g.fillStyle = css;
        g.fillRect(0, 0, 8, 8);
        const blob = await new Promise<Blob>((ok) => c.toBlob((b) => ok(b!), 'image/png'));
        s.addMediaLayer('image', URL.createObjectURL(blob), `${name}.png`, 8, 8, false);
      }
      const now = (window as any).__prismotron.getState();
      for (const l of now.layers.slice(1)) now.updateLayer(l.id, { blendMode: 'normal', opacity: 1, fit: 'stretch' });
    });
  });
  afterAll(() => page?.close());

  it('keyboard: Space or Enter picks up, arrows move, Space or Enter drops, Esc cancels; the base stays put', async () => {
    expect(await order(page)).toEqual(['vermelho', 'verde', 'azul']);
    await soon(() => picture(page)).toBe('azul');
    expect(await page.locator('[data-camada="BASE"] button.alca').count()).toBe(0);
    await expect(page.locator('.dica').first().innerText()).resolves.toMatch(
      /Arraste pelo\s*⠿\s*para reordenar a mistura/,
    );
    expect(await handle(page, 'L4').getAttribute('aria-describedby')).toBeTruthy();

    // L4 (azul), two places up with Space, from the foot of the scrolled column: the column has to
    // scroll under the held card on the way
    await handle(page, 'L4').focus();
    const columnTop = () => page.evaluate(() => document.querySelector('.coluna-mesa')!.scrollTop);
    await placeCard(page, 'L4', (await page.locator('.coluna-mesa').boundingBox())!.height - 150);
    const scrolledFrom = await columnTop();
    await page.keyboard.press('Space');
    await soon(() => announced(page)).toBe('Camada L4, azul.png, pega. Posição L4.');
    await page.keyboard.press('ArrowUp');
    await soon(() => announced(page)).toBe('Camada L4, azul.png, na posição L3.');
    await page.keyboard.press('ArrowUp');
    await soon(() => announced(page)).toBe('Camada L4, azul.png, na posição L2.');
    await page.keyboard.press('Space');
    await soon(() => announced(page)).toBe('Camada L4, azul.png, solta na posição L2.');
    expect(await order(page)).toEqual(['azul', 'vermelho', 'verde']);
    expect(await columnTop()).toBeLessThan(scrolledFrom);
    await soon(() => picture(page)).toBe('verde');
    // Space went to the handle, not to the audio shortcut
    expect(await page.evaluate(() => (window as any).__prismotron.getState().audioStarted)).toBe(false);

    // Esc puts it back where it was
    await handle(page, 'L2').focus();
    await page.keyboard.press('Enter');
    await page.keyboard.press('ArrowDown');
    await soon(() => announced(page)).toBe('Camada L2, azul.png, na posição L3.');
    await page.keyboard.press('Escape');
    await soon(() => announced(page)).toBe('Reordenação cancelada. Camada L2, azul.png, voltou à posição L2.');
    expect(await order(page)).toEqual(['azul', 'vermelho', 'verde']);

    // the top card taken as far up as it goes stops above the base; Enter drops. Pressed in a
    // burst from the foot of the column: each key still lands where the one before left the card
    await handle(page, 'L4').focus();
    await placeCard(page, 'L4', (await page.locator('.coluna-mesa').boundingBox())!.height - 150);
    await page.keyboard.press('Enter');
    for (let i = 0; i < 4; i++) await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Enter');
    await soon(() => announced(page)).toBe('Camada L4, verde.png, solta na posição L2.');
    expect(await order(page)).toEqual(['verde', 'azul', 'vermelho']);
    await soon(() => picture(page)).toBe('vermelho');
    expect(errors).toEqual([]);
  });

  it('mouse and touch: a drag by the handle moves the card; less than 4 px is no drag', async () => {
    const pitch = async () =>
      (await page.locator('[data-camada="L4"]').boundingBox())!.y -
      (await page.locator('[data-camada="L3"]').boundingBox())!.y;
    // both cards in the middle of the column, clear of the edges where a drag scrolls it
    await placeCard(page, 'L3', 250);
    const step = await pitch();

    // mouse: L4 (vermelho) one place up
    const from = (await handle(page, 'L4').boundingBox())!;
    const [x, y] = [from.x + from.width / 2, from.y + from.height / 2];
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x, y - 3);
    await page.mouse.up();
    expect(await order(page)).toEqual(['verde', 'azul', 'vermelho']); // a 3 px wobble is a click
    await page.mouse.move(x, y);
    await page.mouse.down();
    for (let i = 1; i <= 8; i++) await page.mouse.move(x, y - (step * i) / 8);
    await page.mouse.up();
    await soon(() => order(page)).toEqual(['verde', 'vermelho', 'azul']);
    await soon(() => picture(page)).toBe('azul');

    // touch: L3 (vermelho) one place down again
    await placeCard(page, 'L3', 250);
    const t = (await handle(page, 'L3').boundingBox())!;
    const touch: CDPSession = await page.context().newCDPSession(page);
    const at = (dy: number) => [{ x: t.x + t.width / 2, y: t.y + t.height / 2 + dy, id: 1 }];
    await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
    for (let i = 1; i <= 8; i++)
      await touch.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at((step * i) / 8) });
    await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await touch.detach();
    await soon(() => order(page)).toEqual(['verde', 'azul', 'vermelho']);
    await soon(() => picture(page)).toBe('vermelho');
    expect(errors).toEqual([]);
  });

  it('a burst of keys faster than the frames is taken one key at a time', async () => {
    const before = await order(page);
    await handle(page, 'L4').focus();
    await placeCard(page, 'L4', (await page.locator('.coluna-mesa').boundingBox())!.height - 150);
    await page.keyboard.press('Space');
    await soon(() => announced(page)).toMatch(/pega/);
    // all in one task, as keys queued behind a busy page arrive
    await page.evaluate(() => {
      for (const [key, code] of [
        ['ArrowUp', 'ArrowUp'],
        ['ArrowUp', 'ArrowUp'],
        ['ArrowUp', 'ArrowUp'],
        [' ', 'Space'],
      ])
        document.activeElement!.dispatchEvent(
          new KeyboardEvent('keydown', { key, code, bubbles: true, cancelable: true }),
        );
    });
    await soon(() => order(page)).toEqual([before[2], before[0], before[1]]);
    await soon(() => picture(page)).toBe(before[1]);
  });

  it('cards make way with a short slide, or at once when reduced motion is asked for', async () => {
    const slide = async () => {
      await handle(page, 'L4').focus();
      await page.keyboard.press('Space');
      await page.keyboard.press('ArrowUp');
      await soon(() => announced(page)).toMatch(/na posição L3/);
      const t = await page.locator('[data-camada="L3"]').evaluate((e) => (e as HTMLElement).style.transition);
      await page.keyboard.press('Escape');
      await soon(() => announced(page)).toMatch(/cancelada/);
      return t;
    };
    expect(await slide()).toMatch(/transform \d+ms/);
    await page.emulateMedia({ reducedMotion: 'reduce' });
    try {
      expect(await slide()).toBe('');
    } finally {
      await page.emulateMedia({ reducedMotion: null });
    }
  });

  it('narrow layout: the whole page scrolls under the held card', async () => {
    await page.setViewportSize({ width: 1000, height: 700 });
    try {
      const before = await order(page);
      await handle(page, 'L4').focus();
      await page.evaluate(() => {
        const card = document.querySelector('[data-camada="L4"]')!;
        window.scrollBy(0, card.getBoundingClientRect().top - innerHeight + 150);
      });
      const scrolledFrom = await page.evaluate(() => window.scrollY);
      await page.keyboard.press('Space');
      await page.keyboard.press('ArrowUp');
      await page.keyboard.press('ArrowUp');
      await page.keyboard.press('Space');
      await soon(() => order(page)).toEqual([before[2], before[0], before[1]]);
      expect(await page.evaluate(() => window.scrollY)).toBeLessThan(scrolledFrom);
      await soon(() => picture(page)).toBe(before[1]);
    } finally {
      await page.setViewportSize({ width: 1280, height: 700 });
    }
    expect(errors).toEqual([]);
  });
});
