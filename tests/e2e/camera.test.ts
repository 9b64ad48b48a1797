// A phone's camera as a layer of the show: headless Chromium phones with a fake camera on the
// real program's HTTPS port, WebRTC on loopback to the desk and the projection window.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { FAKE_MEDIA_FLAGS, launchChromium } from '../support/browser';
import { CELULAR, daLoja, enderecoDoPalco, lerDocumento, projecaoPequena, RTC_FLAGS } from '../support/celular';
import { Program, waitFor, type CdpPage } from '../support/programa';

let program: Program;
let desk: CdpPage;
let stage: CdpPage;
let browser: Browser;
let http: string;
let seguro: string;
let key: string;

const documento = () => lerDocumento(http);

beforeAll(async () => {
  program = await Program.start({ env: { QTWEBENGINE_CHROMIUM_FLAGS: RTC_FLAGS.join(' ') } });
  const e = await enderecoDoPalco(program);
  key = e.key;
  http = `http://127.0.0.1:${e.port}`;
  seguro = `https://127.0.0.1:${(await documento()).httpsPorta}`;
  desk = await program.page('/app.html');
  stage = await projecaoPequena(program, desk, http, key);
  browser = await launchChromium([...FAKE_MEDIA_FLAGS, ...RTC_FLAGS]);
});
afterAll(async () => {
  await browser?.close();
  await program?.close();
});

async function celular(b: Browser = browser): Promise<Page> {
  const ctx = await b.newContext({ ...CELULAR, ignoreHTTPSErrors: true });
  const p = await ctx.newPage();
  await p.goto(`${seguro}/remote?chave=${key}&aba=camera`);
  await p.getByRole('tab', { name: 'Câmera', selected: true }).waitFor();
  return p;
}

/** What a window receives from the phone: frames decoded so far and the picture's size. */
function recebido(janela: CdpPage) {
  return janela.evaluate(async () => {
    const r = (globalThis as any).__receptorDeCamera;
    const pc: RTCPeerConnection | null = r?.conexao ?? null;
    if (!pc || pc.connectionState !== 'connected') return { quadros: 0, largura: 0 };
    let quadros = 0;
    (await pc.getStats()).forEach((s: any) => {
      if (s.type === 'inbound-rtp' && s.kind === 'video') quadros = s.framesDecoded ?? 0;
    });
    // the received track played in a video element of the window's own engine
    const w = window as any;
    const track = pc.getReceivers()[0]?.track;
    if (!w.__videoDoCelular || w.__videoDoCelular.srcObject?.getTracks()[0] !== track) {
      const v = document.createElement('video');
      v.muted = true;
      v.srcObject = new MediaStream([track]);
      await v.play().catch(() => {});
      w.__videoDoCelular = v;
    }
    return { quadros, largura: w.__videoDoCelular.videoWidth as number };
  });
}

async function recebendo(janela: CdpPage, desde = 0) {
  return waitFor(
    async () => {
      const q = await recebido(janela);
      return q.quadros > desde && q.largura > 0 ? q : undefined;
    },
    20_000,
    'the phone picture in the window',
  );
}

const temCamera = (janela: CdpPage) => daLoja<boolean>(janela, "s.layers.some((l) => l.kind === 'camera')");

// Whether the window's page has a camera holder registered with the remote state client: only
// then can the phone's video become its camera (origin "celular") and a camera layer.
const temCameraRegistrada = (janela: CdpPage) =>
  janela.evaluate(() => (globalThis as any).__cameraDaPagina?.() === true);

describe('the phone camera as a layer', () => {
  it('reaches the desk and the projection window, survives a flip, and gives way to a second phone', async () => {
    const um = await celular();
    await um.getByRole('button', { name: 'Usar a câmera deste celular' }).click();
    for (const janela of [desk, stage]) {
      const a = await recebendo(janela);
      const b = await recebendo(janela, a.quadros); // frames keep coming
      expect(b.quadros).toBeGreaterThan(a.quadros);
    }
    await um.getByText(/^(no ar · 2 telas recebendo|conectada)$/).waitFor({ timeout: 10_000 });

    // flip: same run, frames still arriving
    const sessao = (await documento()).camCel.sessao;
    const antes = await recebido(desk);
    await um.getByRole('button', { name: 'Frontal' }).click(); // it starts on the back camera
    await um.getByRole('button', { name: 'Traseira' }).waitFor();
    await recebendo(desk, antes.quadros + 10);
    expect((await documento()).camCel.sessao).toBe(sessao);

    // a second phone takes over
    const dois = await celular();
    await dois.getByRole('button', { name: 'Usar a câmera deste celular' }).click();
    await um.getByText('Outro celular passou a ser a câmera do palco.').waitFor({ timeout: 10_000 });
    expect((await documento()).camCel.sessao).not.toBe(sessao);
    expect(await um.getByRole('button', { name: 'Usar a câmera deste celular' }).isVisible()).toBe(true);
    await recebendo(desk);

    // "Desligar": the run ends and the windows let go of it
    await dois.getByRole('region', { name: 'Câmera deste celular' }).getByRole('button', { name: 'Desligar' }).click();
    await expect.poll(async () => (await documento()).camCel.sessao, { timeout: 10_000 }).toBeNull();
    await expect
      .poll(() => desk.evaluate(() => (globalThis as any).__receptorDeCamera.recebendo), { timeout: 10_000 })
      .toBe(false);

    // a phone that closes its page gives the camera role back on its way out
    await dois.getByRole('button', { name: 'Usar a câmera deste celular' }).click();
    await recebendo(desk);
    await dois.close();
    await expect.poll(async () => (await documento()).camCel.sessao, { timeout: 5000 }).toBeNull();
    await expect
      .poll(() => desk.evaluate(() => (globalThis as any).__receptorDeCamera.recebendo), { timeout: 10_000 })
      .toBe(false);
    await um.close();
  });

  it('becomes the camera layer of both windows with cameraAtual "celular", and leaves with "Desligar"', async () => {
    expect(await temCameraRegistrada(desk)).toBe(true);
    expect(await temCameraRegistrada(stage)).toBe(true);
    const p = await celular();
    await p.getByRole('button', { name: 'Usar a câmera deste celular' }).click();
    await recebendo(desk);
    await expect.poll(async () => (await documento()).cameraAtual, { timeout: 10_000 }).toBe('celular');
    expect(await temCamera(desk)).toBe(true);
    await expect.poll(() => temCamera(stage), { timeout: 5000 }).toBe(true);
    await p.getByText(/^no ar · 2 telas recebendo$/).waitFor({ timeout: 10_000 });
    // a scene saved with the camera on air keeps its camera layer when loaded while a camera runs
    const cena = await daLoja<string>(
      desk,
      `(s.saveShow('Com câmera'), globalThis.__prismotron.getState().savedShows[0].id)`,
    );
    await daLoja(desk, `(s.loadShow(${JSON.stringify(cena)}), true)`);
    expect(await temCamera(desk)).toBe(true);
    await p.getByRole('region', { name: 'Câmera deste celular' }).getByRole('button', { name: 'Desligar' }).click();
    await expect.poll(() => temCamera(desk), { timeout: 10_000 }).toBe(false);
    await expect.poll(async () => (await documento()).cameraAtual, { timeout: 10_000 }).toBeNull();
    // with no camera running, the same scene comes back without it
    await daLoja(desk, `(s.loadShow(${JSON.stringify(cena)}), true)`);
    expect(await temCamera(desk)).toBe(false);
    expect(await daLoja<number>(desk, 's.layers.length')).toBeGreaterThan(0);
    await p.close();
  });

  it('shows the refusal text when the camera permission is denied', async () => {
    // without the switch that accepts every prompt, the headless browser refuses the camera
    const recusa = await launchChromium(['--use-fake-device-for-media-stream', ...RTC_FLAGS]);
    try {
      const p = await celular(recusa);
      await p.getByRole('button', { name: 'Usar a câmera deste celular' }).click();
      await expect
        .poll(() => p.getByRole('alert').textContent())
        .toBe('Permissão negada. Libere a câmera pro navegador nos ajustes do celular.');
    } finally {
      await recusa.close();
    }
  });
});
