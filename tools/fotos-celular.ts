// Pictures of the phone remote for docs/: each tab in a phone-sized Chromium (390 × 844, mobile
// emulation), the remote in WebKitGTK, and the desk with a phone's camera as a layer. Runs the
// real program (inside scripts/test-env.sh):
//
//   npx vite-node tools/fotos-celular.ts
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { FAKE_MEDIA_FLAGS, launchChromium } from '../tests/support/browser';
import { CELULAR, enderecoDoPalco, lerDocumento, projecaoPequena, RTC_FLAGS } from '../tests/support/celular';
import { Program, waitFor } from '../tests/support/programa';
import { WebKit } from '../tests/support/webdriver';

const docs = resolve(__dirname, '../docs');
const tmp = mkdtempSync(join(tmpdir(), 'fotos-'));

function webp(png: Buffer, nome: string): void {
  const origem = join(tmp, 'foto.png');
  writeFileSync(origem, png);
  execFileSync('cwebp', ['-quiet', '-q', '80', origem, '-o', join(docs, nome)]);
}

async function main() {
  const program = await Program.start({ env: { QTWEBENGINE_CHROMIUM_FLAGS: RTC_FLAGS.join(' ') } });
  try {
    const { port, key } = await enderecoDoPalco(program);
    const base = `http://127.0.0.1:${port}`;
    const desk = await program.page('/app.html');
    await projecaoPequena(program, desk, base, key);
    const browser = await launchChromium([...FAKE_MEDIA_FLAGS, ...RTC_FLAGS]);
    const ctx = await browser.newContext({ ...CELULAR, deviceScaleFactor: 2, ignoreHTTPSErrors: true });
    const phone = await ctx.newPage();
    const seguro = `https://127.0.0.1:${(await lerDocumento(base)).httpsPorta}`;
    await phone.goto(`${seguro}/remote?chave=${key}`);
    await phone.getByRole('tab', { name: 'Visual', selected: true }).waitFor();
    // a show worth looking at: a second layer
    await phone.getByRole('button', { name: /^Camada$/ }).click();
    await waitFor(async () => (await lerDocumento(base)).camadas.length === 2 || undefined, 10_000, 'a second layer');
    for (const [aba, nome] of [
      ['Cenas', 'cenas'],
      ['Visual', 'visual'],
      ['Rack', 'rack'],
      ['Câmera', 'camera'],
      ['Áudio', 'audio'],
      ['Palco', 'palco'],
    ]) {
      await phone.getByRole('tab', { name: aba }).click();
      await phone.waitForTimeout(600); // thumbnails
      webp(await phone.screenshot(), `celular-${nome}.webp`);
    }

    // the phone's camera on the desk
    await phone.getByRole('tab', { name: 'Câmera' }).click();
    await phone.getByRole('button', { name: 'Usar a câmera deste celular' }).click();
    await waitFor(
      async () => (await desk.evaluate(() => (globalThis as any).__receptorDeCamera?.recebendo)) || undefined,
      20_000,
      'the phone video',
    );
    await new Promise((r) => setTimeout(r, 3000));
    webp(await phone.screenshot(), 'celular-camera-no-ar.webp');
    // the desk with the phone's camera as a layer (once the page has a camera holder)
    if (await desk.evaluate(() => (globalThis as any).__cameraDaPagina?.() === true))
      webp(await desk.screenshot(), 'mesa-camera-do-celular.webp');
    await browser.close();

    const webkit = await WebKit.abrir();
    try {
      await webkit.comando('POST', '/window/rect', { width: 390, height: 844 });
      await webkit.ir(`${base}/remote?chave=${key}`);
      await waitFor(
        () => webkit.executar<boolean>('return !!document.querySelector(".abas")'),
        20_000,
        'the remote in WebKitGTK',
      );
      await new Promise((r) => setTimeout(r, 800));
      webp(await webkit.foto(), 'celular-webkit.webp');
    } finally {
      await webkit.fechar();
    }
  } finally {
    await program.close();
    rmSync(tmp, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
