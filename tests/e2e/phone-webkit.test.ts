// The phone page in WebKitGTK (the engine closest to the phones' Safari here), loaded from the
// real program's stage server over HTTP and over HTTPS with its self-signed certificate: it
// renders the remote, a fader reaches the desk, no script error is raised, and the camera tab
// says plainly that this browser cannot send the camera (WebKitGTK has no WebRTC).
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { daLoja, enderecoDoPalco } from '../support/celular';
import { Program, waitFor, type CdpPage } from '../support/programa';
import { WebKit } from '../support/webdriver';

let program: Program;
let desk: CdpPage;
let webkit: WebKit;
let key: string;
let http: string;
let https: string;

// Errors raised after the page's own script ran, kept where the test can read them.
const VIGIA = `window.__erros = []; window.addEventListener('error', (e) => window.__erros.push(String(e.message)));
  window.addEventListener('unhandledrejection', (e) => window.__erros.push(String(e.reason)));`;

beforeAll(async () => {
  program = await Program.start();
  const e = await enderecoDoPalco(program);
  key = e.key;
  http = `http://127.0.0.1:${e.port}`;
  const doc = (await (await fetch(`${http}/api/remote-state`)).json()) as { httpsPorta: number };
  https = `https://127.0.0.1:${doc.httpsPorta}`;
  desk = await program.page('/app.html');
  webkit = await WebKit.abrir();
});
afterAll(async () => {
  await webkit?.fechar();
  await program?.close();
});

async function remotoAberto(url: string): Promise<void> {
  await webkit.ir(url);
  // the tab bar exists only once the script ran and the first document arrived
  await waitFor(
    () => webkit.executar<boolean>('return !!document.querySelector(".abas [aria-selected=true]")'),
    20_000,
    `the remote at ${url}`,
  );
  await webkit.executar(VIGIA);
}

describe('the phone page in WebKitGTK', () => {
  it.each([
    ['HTTP', () => http, 0],
    ['HTTPS', () => https, 1],
  ])('renders the remote over %s and sends a fader change to the desk', async (_, origem, alvo) => {
    await remotoAberto(`${origem()}/remote?chave=${key}`);
    expect(await webkit.executar<string>('return document.querySelector(".topo-status").textContent')).toMatch(
      /^no ar/,
    );
    const css = '[role=slider][aria-label="Intensidade"]';
    // the desk takes phone writes once its own client runs: then the phone shows the desk's value
    await waitFor(
      async () =>
        (await webkit.executar<string>(
          'return document.querySelector(arguments[0]).getAttribute("aria-valuenow")',
          css,
        )) === String(await daLoja<number>(desk, 's.params.intensity')) || undefined,
      30_000,
      "the desk's intensity on the phone",
    );
    // the press goes where the fader is once the page stands still (a busy page may still be
    // scrolling or laying out); WebDriver refuses a press it finds outside the view, which a
    // late layout change can cause, so that press is measured and made again
    const tocarNaPonta = async () => {
      let antes = '';
      let largura = 0;
      await waitFor(
        async () => {
          const agora = await webkit.executar<string>(
            'const el = document.querySelector(arguments[0]); el.scrollIntoView({ block: "center" }); const r = el.getBoundingClientRect(); return [r.left, r.top, r.width, window.scrollY].join()',
            css,
          );
          const parado = agora === antes;
          antes = agora;
          largura = Number(agora.split(',')[2]);
          return parado || undefined;
        },
        20_000,
        'the fader to stand still',
      );
      const fader = await webkit.elemento(css);
      // a press at the fader's left or right end sets its minimum or maximum
      await webkit.tocar(fader, Math.round(alvo === 0 ? -largura / 2 + 3 : largura / 2 - 3));
    };
    for (let tentativa = 1; ; tentativa++) {
      try {
        await tocarNaPonta();
        break;
      } catch (e) {
        if (tentativa === 3 || !String(e).includes('out of bounds')) throw e;
      }
    }
    await waitFor(
      async () => (await daLoja<number>(desk, 's.params.intensity')) === alvo || undefined,
      30_000,
      `intensity ${alvo} at the desk`,
    );
    expect(await webkit.executar<string[]>('return window.__erros')).toEqual([]);
  });

  it('says on the camera tab that this browser cannot send the camera', async () => {
    await remotoAberto(`${https}/remote?chave=${key}&aba=camera`);
    const texto = await webkit.executar<string>(
      'return document.querySelector("[aria-label=\'Câmera deste celular\']").textContent',
    );
    expect(texto).toContain('Este navegador não tem WebRTC');
    expect(await webkit.executar<number>('return document.querySelectorAll("video").length')).toBe(0);
    if (process.env.PRISMOTRON_FOTOS)
      writeFileSync(join(process.env.PRISMOTRON_FOTOS, 'celular-webkit.png'), await webkit.foto());
    expect(await webkit.executar<string[]>('return window.__erros')).toEqual([]);
  });
});
