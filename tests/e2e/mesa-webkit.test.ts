// The built desk page in WebKitGTK (the engine closest to Safari here), served from dist/ as
// shipped: its page libraries run there — the guided tour, the eased column scrolling and the
// layer cards sorted by keys — with no script error.
import { resolve } from 'node:path';
import { preview, type PreviewServer } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { waitFor } from '../support/programa';
import { WebKit } from '../support/webdriver';

const KEYS = { Enter: '\uE007', ArrowUp: '\uE013' } as const;

let server: PreviewServer;
let webkit: WebKit;
let base: string;

beforeAll(async () => {
  const root = resolve(__dirname, '../..');
  server = await preview({
    configFile: resolve(root, 'vite.config.ts'),
    logLevel: 'error',
    preview: { host: '127.0.0.1', port: 0, strictPort: false },
  });
  base = server.resolvedUrls!.local[0];
  webkit = await WebKit.abrir();
  await webkit.comando('POST', '/window/rect', { width: 1280, height: 900 });
});
afterAll(async () => {
  await webkit?.fechar();
  await server?.close();
});

const presets = () => webkit.executar<string[]>('return window.__prismotron.getState().layers.map((l) => l.preset)');

async function keys(...names: (keyof typeof KEYS)[]): Promise<void> {
  const actions = names.flatMap((k) => [
    { type: 'keyDown', value: KEYS[k] },
    { type: 'keyUp', value: KEYS[k] },
  ]);
  await webkit.comando('POST', '/actions', { actions: [{ type: 'key', id: 'teclado', actions }] });
  await webkit.comando('DELETE', '/actions');
}

describe('the built desk in WebKitGTK', () => {
  it('runs the tour, eases the column and sorts layer cards by keys', { timeout: 120_000 }, async () => {
    await webkit.ir(`${base}app.html`);
    await waitFor(
      () => webkit.executar<boolean>('return !!document.querySelector(\'[data-painel="camadas"] .camadas\')'),
      30_000,
      'the desk',
    );
    await webkit.executar(`window.__erros = [];
      window.addEventListener('error', (e) => window.__erros.push(String(e.message)));
      window.addEventListener('unhandledrejection', (e) => window.__erros.push(String(e.reason)));`);
    expect(await webkit.executar<number>('return window.innerWidth')).toBeGreaterThan(1024);

    // guided tour: opened by its button, two steps, closed with Escape
    const progress = () =>
      webkit.executar<string | null>(
        'return document.querySelector(".tour-prismotron .driver-popover-progress-text")?.textContent ?? null',
      );
    await webkit.tocar(await webkit.elemento('header button[aria-label="Tour da mesa"]'));
    await waitFor(async () => (await progress()) === '1 de 7' || undefined, 15_000, 'tour step 1');
    await webkit.tocar(await webkit.elemento('.tour-prismotron .driver-popover-next-btn'));
    await waitFor(async () => (await progress()) === '2 de 7' || undefined, 15_000, 'tour step 2');
    await webkit.executar('document.dispatchEvent(new KeyboardEvent("keyup", { key: "Escape", bubbles: true }))');
    await waitFor(
      () => webkit.executar<boolean>('return !document.querySelector(".tour-prismotron")') || undefined,
      15_000,
      'tour closed',
    );

    // eased scrolling: a wheel turn over the Mesa column is taken over by the library
    await webkit.executar(`const c = document.querySelector('.coluna-mesa');
      window.__classes = new Set();
      new MutationObserver(() => c.classList.forEach((n) => window.__classes.add(n))).observe(c, { attributes: true });
      c.firstElementChild.dispatchEvent(new WheelEvent('wheel', { deltaY: 300, bubbles: true, cancelable: true }));`);
    await waitFor(
      () => webkit.executar<boolean>('return document.querySelector(".coluna-mesa").scrollTop > 100') || undefined,
      15_000,
      'column eased along',
    );
    expect(await webkit.executar<boolean>('return window.__classes.has("lenis-smooth")')).toBe(true);

    // sortable cards: keys move L3 above L2 (WebKitGTK's synthesised mouse drags proved unreliable
    // here; the mouse and touch drags are run in Chromium)
    await webkit.executar(`const s = window.__prismotron.getState(); s.addLayer('waves'); s.addLayer('glitch');`);
    const [first] = await presets();
    await webkit.executar('document.querySelector(\'[aria-label="Reordenar camada L3"]\').focus()');
    await keys('Enter', 'ArrowUp', 'Enter');
    await waitFor(async () => (await presets())[1] === 'glitch' || undefined, 15_000, 'reordered by keys');
    expect(await presets()).toEqual([first, 'glitch', 'waves']);

    expect(await webkit.executar<string[]>('return window.__erros')).toEqual([]);
  });
});
