// The screen lock in Debian's Chromium: the browser drops it when the page is hidden, so it is
// asked again when the page shows; a browser without the interface, or one that refuses, is
// left alone without an error.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, startSite, type Site } from '../../../../tests/support/browser';

let site: Site;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  site = await startSite();
  browser = await launchChromium();
  page = await browser.newPage();
  await page.goto(`${site.url}remote/camera/tests/camera-harness.html?palco=http://127.0.0.1:9&chave=x`);
  const cdp = await page.context().newCDPSession(page);
  await carregar(page);
  await cdp.send('Browser.setPermission', { permission: { name: 'screen-wake-lock' }, setting: 'granted' });
  // the page's visibility as the browser reports it, so a test can hide and show it
  await page.evaluate(() => {
    let estado: DocumentVisibilityState = 'visible';
    Object.defineProperty(document, 'visibilityState', { get: () => estado, configurable: true });
    (window as any).mostrar = (v: DocumentVisibilityState) => {
      estado = v;
      document.dispatchEvent(new Event('visibilitychange'));
    };
  });
});
afterAll(async () => {
  await browser?.close();
  await site?.close();
});

// the module as the page's own code loads it (a string, so the test runner leaves the import alone)
const carregar = (p: Page) =>
  p.evaluate(`import('/remote/camera/screenWakeLock.ts').then((m) => { window.TelaAcesa = m.TelaAcesa; })`);
const ate = (page: Page, fn: string) => page.waitForFunction(fn, undefined, { timeout: 5000, polling: 50 });

describe('screen lock while the camera streams', () => {
  it('asks again when the page shows after the browser dropped the lock on hide, and lets go when asked', async () => {
    await page.evaluate(async () => {
      const t = new (window as any).TelaAcesa();
      (window as any).tela = t;
      // count the real requests the page makes, keeping each lock the browser hands back
      const real = navigator.wakeLock.request.bind(navigator.wakeLock);
      (window as any).travas = [];
      navigator.wakeLock.request = async (tipo: WakeLockType) => {
        const l = await real(tipo);
        (window as any).travas.push(l);
        return l;
      };
      t.pedir();
    });
    await ate(page, 'window.tela.ativa && window.travas.length === 1');
    // hidden: the browser releases the lock, as it does on a phone whose screen turns away
    await page.evaluate(async () => {
      (window as any).mostrar('hidden');
      await (window as any).travas[0].release();
    });
    expect(await page.evaluate(() => (window as any).tela.ativa)).toBe(false);
    await page.evaluate(() => (window as any).mostrar('visible'));
    await ate(page, 'window.tela.ativa && window.travas.length === 2 && !window.travas[1].released');
    // showing again while a lock is held asks for nothing more
    await page.evaluate(() => (window as any).mostrar('visible'));
    await page.waitForTimeout(200);
    expect(await page.evaluate(() => (window as any).travas.length)).toBe(2);
    await page.evaluate(() => (window as any).tela.descartar());
    await ate(page, 'window.travas[1].released && !window.tela.ativa');
    // once let go, showing the page asks for nothing
    await page.evaluate(() => (window as any).mostrar('visible'));
    await page.waitForTimeout(200);
    expect(await page.evaluate(() => (window as any).travas.length)).toBe(2);
  });

  it.each([
    [
      'has no wake lock interface',
      'delete (Navigator.prototype as any).wakeLock; Object.defineProperty(navigator, "wakeLock", { value: undefined, configurable: true });',
    ],
    [
      'refuses the lock',
      'navigator.wakeLock.request = () => Promise.reject(new DOMException("recusado", "NotAllowedError"));',
    ],
  ])('stays quiet in a browser that %s', async (_caso, preparar) => {
    const p = await browser.newPage();
    const erros: string[] = [];
    p.on('pageerror', (e) => erros.push(e.message));
    p.on('console', (m) => m.type() === 'error' && erros.push(m.text()));
    await p.goto(`${site.url}remote/camera/tests/camera-harness.html?palco=http://127.0.0.1:9&chave=x`);
    await carregar(p);
    const ativa = await p.evaluate(
      async (preparar) => {
        new Function(preparar)();
        const t = new (window as any).TelaAcesa();
        t.pedir();
        document.dispatchEvent(new Event('visibilitychange'));
        await new Promise((r) => setTimeout(r, 200));
        return t.ativa;
      },
      preparar.replace(/ as any/g, ''),
    );
    expect(ativa).toBe(false);
    expect(erros).toEqual([]);
    await p.close();
  });
});
