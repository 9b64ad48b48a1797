// A lost WebGL context, as a driver reset does it, on the desk and the stage page in Chromium:
// the picture comes back when the context does, and a context that never comes back is
// replaced by a new canvas.
import type { Browser, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type { Site } from '../../../tests/support/browser';
import { browserForFile } from '../../../tests/support/browser-for-file';
import { waitFor } from '../../../tests/support/programa';
import { CONTEXT_GIVE_UP_MS } from '../../visual/VisualEngine';

let site: Site;
let browser: Browser;
browserForFile((s, b) => {
  site = s;
  browser = b;
});

async function open(path: string): Promise<Page> {
  const page = await browser.newPage({ viewport: { width: 480, height: 300 }, deviceScaleFactor: 1 });
  page.setDefaultTimeout(120_000);
  await page.goto(site.url + path);
  await page.waitForSelector('canvas[data-testid="visual-canvas"]', { state: 'attached' });
  await page.evaluate(() => (window as any).__prismotron.getState().setRenderRes('auto'));
  return page;
}

// Mean level (0–255) of the picture on the renderer's canvas, sampled down to 32×18.
const LEVEL = `(() => {
  const c = document.querySelector('canvas[data-testid="visual-canvas"]');
  const o = document.createElement('canvas');
  o.width = 32;
  o.height = 18;
  const g = o.getContext('2d');
  g.drawImage(c, 0, 0, 32, 18);
  const d = g.getImageData(0, 0, 32, 18).data;
  let sum = 0;
  for (let i = 0; i < d.length; i += 4) sum += (d[i] + d[i + 1] + d[i + 2]) / 3;
  return sum / (d.length / 4);
})()`;
const level = (page: Page) => page.evaluate(LEVEL) as Promise<number>;

/** Loses the canvas's context through WEBGL_lose_context (kept for the restore). */
const lose = (page: Page) =>
  page.evaluate(() => {
    const c = document.querySelector('canvas[data-testid="visual-canvas"]') as HTMLCanvasElement;
    const ext = c.getContext('webgl')!.getExtension('WEBGL_lose_context')!;
    (window as any).__lose = ext;
    (window as any).__lostCanvas = c;
    ext.loseContext();
  });

const PICTURE = 8; // the default effect's mean level is well above this; a lost canvas reads 0

async function loseAndRestore(page: Page, round: number): Promise<number> {
  await waitFor(async () => (await level(page)) > PICTURE || undefined, 60_000, `the picture before round ${round}`);
  await lose(page);
  await waitFor(async () => (await level(page)) < 1 || undefined, 10_000, `black after the loss, round ${round}`);
  // timed inside the page, looking at every frame, so the test's own round trips do not count
  const ms = (await page.evaluate(
    ([LEVEL, PICTURE]) =>
      new Promise<number>((done) => {
        const t0 = performance.now();
        (window as any).__lose.restoreContext();
        const look = () => {
          const dt = performance.now() - t0;
          if ((0, eval)(LEVEL as string) > (PICTURE as number) || dt > 10_000) done(dt);
          else requestAnimationFrame(look);
        };
        requestAnimationFrame(look);
      }),
    [LEVEL, PICTURE] as const,
  )) as number;
  expect(await level(page), `the picture back, round ${round}`).toBeGreaterThan(PICTURE);
  return ms;
}

describe('a lost WebGL context', { timeout: 300_000 }, () => {
  it.each([
    ['desk', 'app.html'],
    ['stage page', 'stage.html'],
  ])('%s: lost and restored twice, the picture is back within a second each time', async (_n, path) => {
    const page = await open(path);
    for (const round of [1, 2]) expect(await loseAndRestore(page, round), `round ${round}`).toBeLessThan(1000);
    await page.close();
  });

  it('desk: a context that does not come back is replaced by a new canvas that draws', async () => {
    const page = await open('app.html');
    await waitFor(async () => (await level(page)) > PICTURE || undefined, 60_000, 'the first picture');
    await lose(page);
    await waitFor(
      () =>
        page.evaluate(
          () => document.querySelector('canvas[data-testid="visual-canvas"]') !== (window as any).__lostCanvas,
        ) as Promise<boolean>,
      CONTEXT_GIVE_UP_MS + 10_000,
      'a new canvas',
    );
    await waitFor(async () => (await level(page)) > PICTURE || undefined, 30_000, 'the new canvas drawing');
    await page.close();
  });
});
