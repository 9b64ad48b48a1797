// The phone camera link's signalling through the real stage server (the program without
// windows), with phone senders and receivers in real Chromium with a fake camera: lost writes,
// an answer that does not fit, and a takeover judged on documents read too early.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { FAKE_MEDIA_FLAGS, launchChromium, startSite, type Site } from '../support/browser';
import { Program, waitFor } from '../support/programa';

import { NEGOCIACAO_MS } from '../../web/remote/camera/emissor';
import { RTC_FLAGS } from '../support/celular';

let program: Program;
let site: Site;
let browser: Browser;
let page: Page;
let port: number;
let key: string;

beforeAll(async () => {
  program = await Program.start({ args: ['--sem-janela'] });
  const line = await program.waitForLine('stdout', /^\[palco\] controle do celular em /);
  const m = line.match(/:(\d+)\/remote\?chave=([a-z2-9]{10})$/)!;
  port = Number(m[1]);
  key = m[2];
  site = await startSite(port);
  browser = await launchChromium([...FAKE_MEDIA_FLAGS, ...RTC_FLAGS]);
});
afterAll(async () => {
  await browser?.close();
  await site?.close();
  await program?.close();
});

beforeEach(async () => {
  await page?.close();
  page = await browser.newPage();
  await page.goto(`${site.url}remote/camera/tests/harness.html?palco=&chave=${key}`);
  await page.waitForFunction(() => (window as any).pronto === true);
  // every case starts with nobody streaming and no signalling left over
  await page.evaluate(() => (window as any).h.gravar({ camCel: null }));
});

const doc = () => page.evaluate(() => (window as any).h.ler());

async function recebendo(receptor: string, timeoutMs = 20_000) {
  return waitFor(
    async () => {
      const q = await page.evaluate((n) => (window as any).h.quadros(n), receptor);
      return q.estado === 'connected' && q.decodificados > 0 && q.largura > 0 ? q : undefined;
    },
    timeoutMs,
    `${receptor} to decode the phone's frames`,
  );
}

describe('camera link signalling', () => {
  it('connects when an offer or an answer is lost on its way to the document', async () => {
    // the receiver's offer, then the phone's answer: the first write of each is dropped
    for (const [lado, membro] of [
      ['receptor', 'ofertas'],
      ['celular', 'respostas'],
    ] as const) {
      await page.evaluate(
        async ([lado, membro]) => {
          const h = (window as any).h;
          for (const n of Object.keys(h.celulares)) {
            h.celulares[n].ponta.parar();
            h.celulares[n].emissor.desligar(true);
          }
          for (const n of Object.keys(h.receptores)) {
            h.receptores[n].ponta.parar();
            h.receptores[n].receptor.fechar();
          }
          await h.gravar({ camCel: null });
          const emissor = h.celular('a');
          const receptor = h.receptor('mesa');
          const alvo = lado === 'receptor' ? h.receptores.mesa.ponta : h.celulares.a.ponta;
          let perdidas = 0;
          alvo.perder = (p: any) =>
            !!p.camCel?.[membro] && Object.values(p.camCel[membro]).some((e) => e) && perdidas++ === 0;
          await emissor.abrir();
          return receptor.id;
        },
        [lado, membro],
      );
      // in time: well before a receiver would give the phone up and start over
      await recebendo('mesa', 9_000);
      const perdidas = await page.evaluate(
        ([lado, membro]) => {
          const h = (window as any).h;
          const alvo = lado === 'receptor' ? h.receptores.mesa.ponta : h.celulares.a.ponta;
          return alvo.escritas.filter((p: any) => p.camCel?.[membro] && Object.values(p.camCel[membro]).some((e) => e))
            .length;
        },
        [lado, membro],
      );
      expect(perdidas, `${lado} wrote its ${membro} again`).toBeGreaterThanOrEqual(2);
    }
  });

  it('offers anew after an answer that does not fit, and never takes the old answer for the new offer', async () => {
    const { rid, sessao } = await page.evaluate(async () => {
      const h = (window as any).h;
      const emissor = h.celular('a');
      h.celulares.a.ponta.pausado = true; // the phone answers only when told
      await emissor.abrir();
      const receptor = h.receptor('mesa');
      return { rid: receptor.id, sessao: emissor.sessaoAtual };
    });
    const primeira = await waitFor(
      async () => (await doc())?.camCel?.ofertas?.[rid] ?? undefined,
      10_000,
      'the first offer',
    );
    expect(primeira.sessao).toBe(sessao);
    // an answer for this very offer that cannot be set
    await page.evaluate(
      ([rid, sessao, oferta]) =>
        (window as any).h.gravar({ camCel: { respostas: { [rid]: { sessao, sdp: 'v=0\r\nnao-e-sdp\r\n', oferta } } } }),
      [rid, sessao, primeira.oferta],
    );
    const segunda = await waitFor(
      async () => {
        const o = (await doc())?.camCel?.ofertas?.[rid];
        return o && o.oferta !== primeira.oferta ? o : undefined;
      },
      10_000,
      'a new offer',
    );
    // the new offer cleared the answer that belonged to the old one
    expect((await doc()).camCel.respostas[rid]).toBeNull();
    expect(segunda.sdp).not.toBe(primeira.sdp);
    await page.evaluate(() => ((window as any).h.celulares.a.ponta.pausado = false));
    await recebendo('mesa');
  });

  it('keeps a phone on when a document read before its announcement shows the other phone', async () => {
    await page.evaluate(() => (window as any).h.celular('a').abrir());
    const antes = await waitFor(
      async () => {
        const d = await doc();
        return typeof d?.camCel?.sessao === 'string' ? d : undefined;
      },
      10_000,
      "phone a's announcement",
    );
    const depois = await page.evaluate(async (velho) => {
      const h = (window as any).h;
      const b = h.celular('b');
      h.celulares.b.ponta.pausado = true;
      await b.abrir();
      // a read that left before b announced itself comes back now
      await b.sinal(velho);
      const e = b.estado();
      h.celulares.b.ponta.pausado = false;
      return { ligado: e.ligado, tomado: e.tomado, sessao: b.sessaoAtual };
    }, antes);
    expect(depois).toMatchObject({ ligado: true, tomado: false });
    // phone a, reading documents newer than b's announcement, steps down; b stays the camera
    const a = await waitFor(
      () =>
        page.evaluate(() => {
          const e = (window as any).h.celulares.a.emissor.estado();
          return e.tomado ? e : undefined;
        }),
      10_000,
      'phone a to step down',
    );
    expect(a.ligado).toBe(false);
    expect(await page.evaluate(() => (window as any).h.celulares.b.emissor.estado().ligado)).toBe(true);
    expect((await doc()).camCel.sessao).toBe(depois.sessao);
  });

  it('releases the camera role of a phone that vanished, and reports the loss', async () => {
    await page.evaluate(async () => {
      const h = (window as any).h;
      h.receptor('mesa');
      await h.celular('a').abrir();
    });
    await recebendo('mesa');
    // the phone goes silent: no goodbye, no more reads, its connections gone
    await page.evaluate(() => {
      const h = (window as any).h;
      h.celulares.a.ponta.parar();
      h.celulares.a.emissor.desligar(false);
    });
    expect((await doc()).camCel.sessao).toEqual(expect.any(String));
    const livre = await waitFor(
      async () => {
        const d = await doc();
        return d.camCel.sessao === null ? d : undefined;
      },
      30_000,
      'the camera role to be released',
    );
    expect(livre.camCel).toMatchObject({ ofertas: null, respostas: null });
    expect(await page.evaluate(() => (window as any).h.receptores.mesa.perdas)).toBe(1);
  });

  it('answers one offer at a time, for a few receivers, however many offers a key holder writes', async () => {
    const sessao = await page.evaluate(async () => {
      const w = window as any;
      // every peer connection the page makes, the phone's among them
      const todas: RTCPeerConnection[] = (w.todas = []);
      w.RTCPeerConnection = new Proxy(RTCPeerConnection, {
        construct(alvo, args) {
          const pc = Reflect.construct(alvo, args);
          todas.push(pc);
          return pc;
        },
      });
      w.h.receptor('mesa');
      const emissor = w.h.celular('a');
      await emissor.abrir();
      return emissor.sessaoAtual as string;
    });
    await recebendo('mesa');
    // twelve offers from receivers nobody knows, eight a second, with the phone's public run id
    const { abertas, ms, respondidas } = await page.evaluate(async (sessao) => {
      const w = window as any;
      const doCelular = (): RTCPeerConnection[] =>
        w.todas.filter((pc: RTCPeerConnection) => pc.remoteDescription?.type === 'offer');
      const antes = new Set(doCelular());
      const vistas = new Set<RTCPeerConnection>();
      let abertas = 0;
      const olhar = () => {
        const pcs = doCelular();
        pcs.forEach((pc) => vistas.add(pc));
        abertas = Math.max(abertas, pcs.filter((pc) => pc.signalingState !== 'closed').length);
      };
      const intrusos: RTCPeerConnection[] = [];
      const desde = performance.now();
      for (let i = 0; i < 12; i++) {
        const pc = new RTCPeerConnection();
        intrusos.push(pc);
        pc.addTransceiver('video', { direction: 'recvonly' });
        await pc.setLocalDescription(await pc.createOffer());
        void w.h.gravar({
          camCel: { ofertas: { [`intruso${i}`]: { sessao, sdp: pc.localDescription!.sdp, oferta: `o${i}` } } },
        });
        olhar();
        await new Promise((r) => setTimeout(r, 125));
      }
      for (let i = 0; i < 20; i++) {
        olhar();
        await new Promise((r) => setTimeout(r, 100));
      }
      intrusos.forEach((pc) => pc.close());
      const ms = performance.now() - desde;
      return { abertas, ms, respondidas: [...vistas].filter((pc) => !antes.has(pc)).length };
    }, sessao);
    // one negotiation at a time: an unknown offer that does not connect holds the next ones off
    // for NEGOCIACAO_MS (before, one connection per offer and per read)
    expect(respondidas).toBeGreaterThanOrEqual(1);
    expect(respondidas).toBeLessThanOrEqual(1 + Math.floor(ms / NEGOCIACAO_MS));
    expect(abertas).toBeLessThanOrEqual(4);
    await recebendo('mesa');
  });
});
