// A phone for end-to-end tests: Debian's Chromium with mobile emulation (a 390 × 844 screen,
// touch, a phone's user agent), and helpers to read the real program's windows.
import { execFileSync } from 'node:child_process';
import { request as httpRequest } from 'node:http';
import type { BrowserContextOptions } from 'playwright-core';
import { waitFor, x11Windows, type CdpPage, type Program } from './programa';

export const CELULAR: BrowserContextOptions = {
  viewport: { width: 390, height: 844 },
  deviceScaleFactor: 3,
  isMobile: true,
  hasTouch: true,
  locale: 'pt-BR',
  userAgent:
    'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Mobile Safari/537.36',
};

// WebRTC between headless Chromium and the program's engine on one machine, no STUN.
export const RTC_FLAGS = ['--allow-loopback-in-peer-connection', '--disable-features=WebRtcHideLocalIpsWithMdns'];

/** The HTTP port and pairing key from the program's start-up line. */
export async function enderecoDoPalco(program: Program): Promise<{ port: number; key: string }> {
  const line = await program.waitForLine('stdout', /^\[palco\] controle do celular em /);
  const m = line.match(/:(\d+)\/remote\?chave=([a-z2-9]{10})$/)!;
  return { port: Number(m[1]), key: m[2] };
}

/** Reads one value from a window's desk store. */
export function daLoja<T>(page: CdpPage, expr: string): Promise<T> {
  return page.evaluate(`(() => { const s = globalThis.__prismotron.getState(); return ${expr}; })()`);
}

/** Mean brightness (0..255) of a window's show canvas, read straight from its WebGL context. */
export function brilho(page: CdpPage): Promise<number> {
  return page.evaluate(() => {
    const c = document.querySelector('canvas') as HTMLCanvasElement;
    const gl = (c.getContext('webgl2') ?? c.getContext('webgl')) as WebGLRenderingContext;
    const w = gl.drawingBufferWidth;
    const h = gl.drawingBufferHeight;
    const px = new Uint8Array(w * h * 4);
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, px);
    let soma = 0;
    let n = 0;
    for (let i = 0; i < px.length; i += 4 * 61) {
      soma += (px[i] + px[i + 1] + px[i + 2]) / 3;
      n++;
    }
    return soma / n;
  });
}

/** The remote state document, read on a fresh connection each time (no idle keep-alive to trip on). */
export function lerDocumento(base: string): Promise<any> {
  return encaminhar(base, 'GET', {}, null);
}

/**
 * Opens the projection window and makes it small, with the output following the window size:
 * software GL here would spend whole seconds on each full-HD frame of both windows.
 */
export async function projecaoPequena(program: Program, desk: CdpPage, base: string, key: string): Promise<CdpPage> {
  await desk.evaluate(() => (window as any).__PRISMOTRON__.core.invoke('abrir_projecao', {}));
  const stage = await program.page('/stage.html');
  // the projection window is the one opened after the desk's (its title may come late)
  const janela = await waitFor(
    async () => {
      const ws = await x11Windows();
      return ws.find((w) => /proje/.test(w.name)) ?? (ws.length >= 2 ? ws[ws.length - 1] : undefined);
    },
    45_000,
    'the projection window',
  );
  execFileSync('wmctrl', ['-i', '-r', janela.id, '-e', '0,0,0,320,180']);
  await fetch(`${base}/api/remote-state`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', 'x-remote-key': key },
    body: JSON.stringify({ renderRes: 'auto' }),
  });
  await waitFor(
    async () => (await daLoja<string>(stage, 's.renderRes')) === 'auto' || undefined,
    10_000,
    'output size following the window',
  );
  return stage;
}

/** Sends a phone's request to the stage server itself and hands back the JSON answer. */
export function encaminhar(
  base: string,
  metodo: string,
  cabecalhos: Record<string, string>,
  corpo: string | null,
): Promise<any> {
  return new Promise((ok, fail) => {
    const headers: Record<string, string> = { connection: 'close' };
    for (const k of ['content-type', 'x-remote-key']) if (cabecalhos[k]) headers[k] = cabecalhos[k];
    const req = httpRequest(`${base}/api/remote-state`, { method: metodo, agent: false, headers }, (res) => {
      let texto = '';
      res.setEncoding('utf8');
      res.on('data', (c) => (texto += c));
      res.on('end', () => {
        try {
          ok(JSON.parse(texto));
        } catch (e) {
          fail(e);
        }
      });
    });
    req.on('error', fail);
    req.end(corpo ?? undefined);
  });
}
