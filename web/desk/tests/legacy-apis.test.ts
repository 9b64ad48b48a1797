// The desk in a Chromium stripped of the APIs that iOS Safari 15.0 or the window's Chromium 102
// lack: the page and its libraries (tour, eased scrolling, sortable cards) must not need them.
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

/** [owner expression, property names] removed before any page script runs. */
const REMOVED: [string, string[]][] = [
  ['globalThis', ['structuredClone', 'requestIdleCallback', 'BroadcastChannel', 'ImageDecoder', 'navigation']],
  [
    'Array.prototype',
    ['at', 'findLast', 'findLastIndex', 'toSorted', 'toReversed', 'toSpliced', 'with', 'group', 'groupToMap'],
  ],
  ['String.prototype', ['at', 'isWellFormed', 'toWellFormed']],
  ['Object.getPrototypeOf(Int8Array.prototype)', ['at', 'findLast', 'findLastIndex', 'toSorted', 'toReversed', 'with']],
  ['Object', ['hasOwn', 'groupBy']],
  ['Map', ['groupBy']],
  ['Array', ['fromAsync']],
  ['Promise', ['withResolvers', 'try']],
  ['AbortSignal', ['timeout', 'any']],
  ['Crypto.prototype', ['randomUUID']],
  ['Navigator.prototype', ['userActivation']],
  ['HTMLElement.prototype', ['showPopover', 'hidePopover', 'togglePopover']],
  ['Element.prototype', ['checkVisibility']],
  [
    'Set.prototype',
    ['union', 'intersection', 'difference', 'symmetricDifference', 'isSubsetOf', 'isSupersetOf', 'isDisjointFrom'],
  ],
  [
    "(typeof Iterator === 'function' ? Iterator.prototype : {})",
    ['map', 'filter', 'take', 'drop', 'flatMap', 'reduce', 'toArray', 'forEach', 'some', 'every', 'find'],
  ],
];

const STRIP = REMOVED.map(
  ([owner, names]) =>
    `{ const o = ${owner}; for (const n of ${JSON.stringify(names)}) { try { delete o[n]; } catch {} } }`,
).join('\n');

describe('the desk without newer APIs', { timeout: 180_000 }, () => {
  let page: Page;
  const errors: string[] = [];
  beforeAll(async () => {
    page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    page.setDefaultTimeout(90_000);
    page.on('pageerror', (e) => errors.push(e.message));
    await page.addInitScript(STRIP);
    await page.goto(site.url + 'app.html');
    await page.waitForSelector('[data-painel="camadas"] .camadas');
  });
  afterAll(() => page?.close());

  it('runs the tour, the eased column and the sortable cards, and draws frames', async () => {
    expect(
      await page.evaluate(() => [
        typeof structuredClone,
        typeof (Array.prototype as any).at,
        typeof (Object as any).hasOwn,
        typeof (Array.prototype as any).findLast,
        typeof (HTMLElement.prototype as any).showPopover,
      ]),
    ).toEqual(['undefined', 'undefined', 'undefined', 'undefined', 'undefined']);

    // the renderer keeps drawing: its frame rate shows
    await expect
      .poll(() => page.evaluate(`import('/visual/renderStats.ts').then((m) => m.useRenderStats.getState().fps)`), {
        timeout: 60_000,
      })
      .toBeGreaterThan(0);

    await page.getByRole('button', { name: 'Tour da mesa' }).click();
    await expect
      .poll(() => page.locator('.driver-popover-progress-text').innerText(), { timeout: 30_000 })
      .toBe('1 de 7');
    await page.locator('.driver-popover-next-btn').click();
    await expect
      .poll(() => page.locator('.driver-popover-progress-text').innerText(), { timeout: 30_000 })
      .toBe('2 de 7');
    await page.keyboard.press('Escape');
    await expect.poll(() => page.locator('.tour-prismotron').count(), { timeout: 30_000 }).toBe(0);

    const col = (await page.locator('.coluna-mesa').boundingBox())!;
    await page.evaluate(() => {
      const c = document.querySelector('.coluna-mesa')!;
      (window as any).__classes = new Set<string>();
      new MutationObserver(() => c.classList.forEach((n) => (window as any).__classes.add(n))).observe(c, {
        attributes: true,
      });
    });
    await page.mouse.move(col.x + col.width / 2, col.y + 40);
    await page.mouse.wheel(0, 300);
    await expect
      .poll(() => page.evaluate(() => document.querySelector('.coluna-mesa')!.scrollTop), { timeout: 30_000 })
      .toBeGreaterThan(100);
    expect(await page.evaluate(() => (window as any).__classes.has('lenis-smooth'))).toBe(true);

    await page.evaluate(() => {
      const s = (window as any).__prismotron.getState();
      s.addLayer('waves');
      s.addLayer('glitch');
    });
    const presets = () =>
      page.evaluate(() => (window as any).__prismotron.getState().layers.map((l: { preset: string }) => l.preset));
    const [base] = await presets();
    // dragged by the mouse onto the place of the card before it (the keys are run in the
    // program's own engine and in WebKitGTK; here what counts is that the list needs none of the
    // missing APIs)
    // the eased column may still be gliding from the wheel (long under load): measure the cards
    // once they stand still, or the drag starts where the card was
    const boxes = async () => [
      (await page.getByRole('button', { name: 'Reordenar camada L3' }).boundingBox())!,
      (await page.getByRole('button', { name: 'Reordenar camada L2' }).boundingBox())!,
    ];
    let [from, to] = await boxes();
    await expect
      .poll(
        async () => {
          const was = JSON.stringify([from, to]);
          await page.waitForTimeout(300);
          [from, to] = await boxes();
          return JSON.stringify([from, to]) === was;
        },
        { timeout: 30_000 },
      )
      .toBe(true);
    const [x, y] = [from.x + from.width / 2, from.y + from.height / 2];
    const dy = to.y + to.height / 2 - y;
    await page.mouse.move(x, y);
    await page.mouse.down();
    for (let i = 1; i <= 8; i++) await page.mouse.move(x, y + (dy * i) / 8);
    await page.mouse.up();
    await expect.poll(presets, { timeout: 30_000 }).toEqual([base, 'glitch', 'waves']);
    expect(errors).toEqual([]);
  });
});
