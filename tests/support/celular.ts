// A phone for end-to-end tests: Debian's Chromium with mobile emulation (a 390 × 844 screen,
// touch, a phone's user agent), and helpers to read the real program's windows.
import type { BrowserContextOptions } from 'playwright-core';
import type { CdpPage, Program } from './programa';

export const CELULAR: BrowserContextOptions = {
  viewport: { width: 390, height: 844 },
  deviceScaleFactor: 3,
  isMobile: true,
  hasTouch: true,
  locale: 'pt-BR',
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Mobile Safari/537.36',
};

// WebRTC between headless Chromium and the program's engine on one machine, no STUN.
export const RTC_FLAGS = ['--allow-loopback-in-peer-connection', '--disable-features=WebRtcHideLocalIpsWithMdns'];

/** The HTTP port and pairing key from the program's start-up line. */
export async function enderecoDoPalco(program: Program): Promise<{ port: number; key: string }> {
  const line = await program.waitForLine('stdout', /^\[palco\] controle do celular em /);
  const m = line.match(/:(\d+)\/remote\?chave=([a-z2-9]{6})$/)!;
  return { port: Number(m[1]), key: m[2] };
}

/** Reads one value from a window's desk store. */
export function daLoja<T>(page: CdpPage, expr: string): Promise<T> {
  return page.evaluate(`(() => { const s = globalThis.__prismotron.getState(); return ${expr}; })()`);
}

/** Mean brightness (0..255) of a window's show canvas. */
export function brilho(page: CdpPage): Promise<number> {
  return page.evaluate(() => {
    const c = document.querySelector('canvas') as HTMLCanvasElement;
    const o = document.createElement('canvas');
    o.width = 32;
    o.height = 18;
    const g = o.getContext('2d')!;
    g.drawImage(c, 0, 0, 32, 18);
    const d = g.getImageData(0, 0, 32, 18).data;
    let soma = 0;
    for (let i = 0; i < d.length; i += 4) soma += (d[i] + d[i + 1] + d[i + 2]) / 3;
    return soma / (d.length / 4);
  });
}
