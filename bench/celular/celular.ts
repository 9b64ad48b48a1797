// The phone against the real program, each figure beside a peer measured in the same run:
//   fader     phone fader move -> desk store and -> projection store (50 moves, 200 ms apart);
//             peer: the same change POSTed straight to the stage server by a bare client
//   camera    "Usar a câmera deste celular" -> first frame decoded at the desk (10 runs);
//             peer: two bare peer connections in one headless page, camera to first frame
//   bitrate   the phone's cap on its video sender and the rate it sends over 5 s; peer: the
//             same link without the cap
//   page      bytes the stage server sends for the phone page (it sends them uncompressed) and
//             their gzip size; first render and time to interactive in mobile emulation with
//             the CPU slowed 4x; peer: the desk page under the same conditions
// Usage: vite-node bench/celular/celular.ts   (inside scripts/test-env.sh)
import { readFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import type { Page } from 'playwright-core';
import { FAKE_MEDIA_FLAGS, launchChromium } from '../../tests/support/browser';
import { CELULAR, enderecoDoPalco, projecaoPequena, RTC_FLAGS } from '../../tests/support/celular';
import { Program, waitFor, type CdpPage } from '../../tests/support/programa';

const MOVES = 50;
const RUNS = 10;

function mediana(v: number[]): number {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
}
function p95(v: number[]): number {
  const s = [...v].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.ceil(0.95 * s.length) - 1)];
}
const ms = (x: number) => `${x.toFixed(1)} ms`;
const linha = (nome: string, v: number[]) =>
  `${nome.padEnd(34)} median ${ms(mediana(v)).padStart(10)}   p95 ${ms(p95(v)).padStart(10)}   (n=${v.length})`;

// Every intensity the window's store takes, with its wall-clock time.
const OUVINTE = `(() => {
  const w = window;
  w.__chegadas = [];
  w.__prismotron.subscribe((s, p) => {
    if (s.params.intensity !== p.params.intensity) w.__chegadas.push([performance.timeOrigin + performance.now(), s.params.intensity]);
  });
  return true;
})()`;

async function chegada(janela: CdpPage, valor: number): Promise<number> {
  return waitFor(
    async () => {
      const c: [number, number][] = await janela.evaluate('window.__chegadas');
      return c.find(([, v]) => Math.abs(v - valor) < 1e-9)?.[0];
    },
    5000,
    `intensity ${valor}`,
  );
}

async function fader(program: Program, phone: Page, desk: CdpPage, stage: CdpPage, base: string, key: string) {
  await desk.evaluate(OUVINTE);
  await stage.evaluate(OUVINTE);
  const el = phone.getByRole('slider', { name: 'Intensidade' });
  await el.focus();
  await el.press('Home');
  await new Promise((r) => setTimeout(r, 500));
  await phone.evaluate(() => {
    const w = window as any;
    w.__toques = [];
    document.addEventListener('keydown', () => w.__toques.push(performance.timeOrigin + performance.now()), true);
  });
  const mesa: number[] = [];
  const palco: number[] = [];
  for (let i = 1; i <= MOVES; i++) {
    await el.press('ArrowRight');
    const t0: number = await phone.evaluate(() => (window as any).__toques.at(-1));
    const v = Math.round(i) / 100;
    mesa.push((await chegada(desk, v)) - t0);
    palco.push((await chegada(stage, v)) - t0);
    await new Promise((r) => setTimeout(r, 200));
  }
  // peer: a bare client writing the same member straight to the stage server
  const mesaPar: number[] = [];
  const palcoPar: number[] = [];
  for (let i = 1; i <= MOVES; i++) {
    const v = 0.5 + i / 1000;
    const t0 = performance.timeOrigin + performance.now();
    await fetch(`${base}/api/remote-state`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'x-remote-key': key },
      body: JSON.stringify({ params: { intensity: v } }),
    });
    mesaPar.push((await chegada(desk, v)) - t0);
    palcoPar.push((await chegada(stage, v)) - t0);
    await new Promise((r) => setTimeout(r, 200));
  }
  console.log('fader -> store (goal: p95 < 200 ms on loopback)');
  console.log(linha('  phone fader -> desk store', mesa));
  console.log(linha('  phone fader -> projection store', palco));
  console.log(linha('  peer: bare POST -> desk store', mesaPar));
  console.log(linha('  peer: bare POST -> projection', palcoPar));
  void program;
}

// Polls the desk's receiver for its first decoded frame and notes when it came.
const PRIMEIRO_QUADRO = `(async () => {
  const fim = Date.now() + 20000;
  while (Date.now() < fim) {
    const pc = globalThis.__receptorDeCamera?.conexao;
    if (pc && pc.connectionState === 'connected') {
      let q = 0;
      (await pc.getStats()).forEach((s) => { if (s.type === 'inbound-rtp' && s.kind === 'video') q = s.framesDecoded || 0; });
      if (q > 0) return performance.timeOrigin + performance.now();
    }
    await new Promise((r) => setTimeout(r, 5));
  }
  return 0;
})()`;

async function camera(phone: Page, desk: CdpPage, base: string) {
  const nossas: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    await phone.getByRole('button', { name: 'Usar a câmera deste celular' }).waitFor();
    // the desk has let go of the previous run
    await waitFor(
      async () => ((await (await fetch(`${base}/api/remote-state`)).json()) as any).cameraAtual === null || undefined,
      10_000,
      'camera off',
    );
    await new Promise((r) => setTimeout(r, 300));
    const quadro = desk.evaluate<number>(PRIMEIRO_QUADRO);
    await phone.evaluate(() => {
      const b = [...document.querySelectorAll('button')].find((x) =>
        x.textContent?.includes('Usar a câmera deste celular'),
      )!;
      (window as any).__ligouEm = performance.timeOrigin + performance.now();
      b.click();
    });
    const t1 = await quadro;
    const t0: number = await phone.evaluate(() => (window as any).__ligouEm);
    nossas.push(t1 - t0);
    if (i === RUNS - 1) break;
    await phone.getByRole('region', { name: 'Câmera deste celular' }).getByRole('button', { name: 'Desligar' }).click();
  }
  return nossas;
}

async function camerasNuas(url: string): Promise<{ primeiro: number[]; taxa: number }> {
  const b = await launchChromium([...FAKE_MEDIA_FLAGS, ...RTC_FLAGS]);
  const p = await b.newPage();
  await p.goto(url); // a secure page (loopback), where the camera may open
  // the camera sent from one peer connection to another in the same page
  await p.evaluate(() => {
    (window as any).ligarParLocal = async () => {
      const s = await navigator.mediaDevices.getUserMedia({
        video: { width: { ideal: 1280 }, height: { ideal: 720 }, frameRate: { ideal: 30 } },
      });
      const a = new RTCPeerConnection({ iceServers: [] });
      const z = new RTCPeerConnection({ iceServers: [] });
      a.onicecandidate = (e) => e.candidate && z.addIceCandidate(e.candidate);
      z.onicecandidate = (e) => e.candidate && a.addIceCandidate(e.candidate);
      s.getTracks().forEach((t) => a.addTrack(t, s));
      await a.setLocalDescription(await a.createOffer());
      await z.setRemoteDescription(a.localDescription!);
      await z.setLocalDescription(await z.createAnswer());
      await a.setRemoteDescription(z.localDescription!);
      return { s, a, z };
    };
  });
  const primeiro: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    primeiro.push(
      await p.evaluate(async () => {
        const t0 = performance.now();
        const { s, a, z }: { s: MediaStream; a: RTCPeerConnection; z: RTCPeerConnection } = await (
          window as any
        ).ligarParLocal();
        for (;;) {
          let q = 0;
          (await z.getStats()).forEach((x: any) => {
            if (x.type === 'inbound-rtp' && x.kind === 'video') q = x.framesDecoded || 0;
          });
          if (q > 0) break;
          await new Promise((r) => setTimeout(r, 5));
        }
        const dt = performance.now() - t0;
        a.close();
        z.close();
        s.getTracks().forEach((t) => t.stop());
        return dt;
      }),
    );
  }
  // the uncapped rate of the same link over 5 s
  const taxa = await p.evaluate(async () => {
    const {
      s: _s,
      a,
      z: _z,
    }: { s: MediaStream; a: RTCPeerConnection; z: RTCPeerConnection } = await (window as any).ligarParLocal();
    await new Promise((r) => setTimeout(r, 3000));
    const bytes = async () => {
      let n = 0;
      (await a.getStats()).forEach((x: any) => {
        if (x.type === 'outbound-rtp' && x.kind === 'video') n += x.bytesSent || 0;
      });
      return n;
    };
    const b0 = await bytes();
    await new Promise((r) => setTimeout(r, 5000));
    return (((await bytes()) - b0) * 8) / 5;
  });
  await b.close();
  return { primeiro, taxa };
}

async function taxaDoCelular(phone: Page): Promise<{ teto: number | null; taxa: number }> {
  return phone.evaluate(async () => {
    // the phone page's sender keeps its connections private; its peer connections are found
    // through the standard stats of every connection the page made
    const pcs: RTCPeerConnection[] = (window as any).__conexoesDoCelular ?? [];
    let teto: number | null = null;
    const bytes = async () => {
      let n = 0;
      for (const pc of pcs) {
        (await pc.getStats()).forEach((x: any) => {
          if (x.type === 'outbound-rtp' && x.kind === 'video') n += x.bytesSent || 0;
        });
      }
      return n;
    };
    for (const pc of pcs)
      for (const s of pc.getSenders())
        if (s.track?.kind === 'video') teto = s.getParameters().encodings?.[0]?.maxBitrate ?? null;
    const b0 = await bytes();
    await new Promise((r) => setTimeout(r, 5000));
    return { teto, taxa: (((await bytes()) - b0) * 8) / 5 / Math.max(1, pcs.length) };
  });
}

function pesoDaPagina(html: string): { bruto: number; gzip: number } {
  const dist = `${__dirname}/../../dist`;
  const texto = readFileSync(`${dist}/${html}`, 'utf8');
  const arquivos = [html, ...[...texto.matchAll(/(?:src|href)="\/?(assets\/[^"]+\.(?:js|css))"/g)].map((m) => m[1])];
  let bruto = 0;
  let gzip = 0;
  for (const a of new Set(arquivos)) {
    const b = readFileSync(`${dist}/${a}`);
    bruto += b.length;
    gzip += gzipSync(b, { level: 9 }).length;
  }
  return { bruto, gzip };
}

async function primeiraTela(url: string, pronto: string): Promise<{ fcp: number[]; pronta: number[]; tti: number[] }> {
  const b = await launchChromium();
  const fcp: number[] = [];
  const pronta: number[] = [];
  const tti: number[] = [];
  for (let i = 0; i < 5; i++) {
    const ctx = await b.newContext(CELULAR);
    const p = await ctx.newPage();
    const cdp = await ctx.newCDPSession(p);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    // ready: the element shows; interactive: the first task the main thread runs after that
    await p.addInitScript((sel) => {
      const w = window as any;
      const ver = () => {
        if (w.__pronto || !document.querySelector(sel)) return;
        w.__pronto = performance.now();
        setTimeout(() => (w.__interativo = performance.now()), 0);
      };
      new MutationObserver(ver).observe(document, { childList: true, subtree: true });
    }, pronto);
    await p.goto(url);
    await p.waitForFunction(() => (window as any).__interativo > 0, undefined, { timeout: 90_000 });
    const r = await p.evaluate(() => {
      const w = window as any;
      const paint = performance.getEntriesByName('first-contentful-paint')[0];
      return { fcp: paint ? paint.startTime : NaN, pronta: w.__pronto as number, tti: w.__interativo as number };
    });
    fcp.push(r.fcp);
    pronta.push(r.pronta);
    tti.push(r.tti);
    await ctx.close();
  }
  await b.close();
  return { fcp, pronta, tti };
}

async function main() {
  const program = await Program.start({ env: { QTWEBENGINE_CHROMIUM_FLAGS: RTC_FLAGS.join(' ') } });
  try {
    const { port, key } = await enderecoDoPalco(program);
    const base = `http://127.0.0.1:${port}`;
    const httpsPorta = ((await (await fetch(`${base}/api/remote-state`)).json()) as any).httpsPorta;
    const desk = await program.page('/app.html');
    // a small projection window: software GL here would spend seconds on each full-HD frame
    const stage = await projecaoPequena(program, desk, base, key);
    const browser = await launchChromium([...FAKE_MEDIA_FLAGS, ...RTC_FLAGS]);
    const ctx = await browser.newContext({ ...CELULAR, ignoreHTTPSErrors: true });
    // lets the bench read the phone's own peer connections
    await ctx.addInitScript(() => {
      const Nativo = window.RTCPeerConnection;
      const lista: RTCPeerConnection[] = ((window as any).__conexoesDoCelular = []);
      (window as any).RTCPeerConnection = function (c?: RTCConfiguration) {
        const pc = new Nativo(c);
        lista.push(pc);
        return pc;
      };
      (window as any).RTCPeerConnection.prototype = Nativo.prototype;
    });
    const phone = await ctx.newPage();
    await phone.goto(`https://127.0.0.1:${httpsPorta}/remote?chave=${key}`);
    await phone.getByRole('tab', { name: 'Visual', selected: true }).waitFor();
    await fader(program, phone, desk, stage, base, key);

    await phone.getByRole('tab', { name: 'Câmera' }).click();
    const nossas = await camera(phone, desk, base);
    console.log(linha('camera: phone -> desk first frame', nossas));
    await new Promise((r) => setTimeout(r, 3000));
    const nosso = await taxaDoCelular(phone);
    await browser.close();
    const par = await camerasNuas(`${base}/404.html`);
    console.log('camera link: "Usar a câmera deste celular" -> first frame decoded');
    console.log(linha('  phone -> desk (through camCel)', nossas));
    console.log(linha('  peer: two bare connections', par.primeiro));
    console.log('phone video bitrate');
    console.log(
      `  cap on the phone's sender           ${nosso.teto === null ? 'none' : `${(nosso.teto / 1e6).toFixed(1)} Mbit/s`}`,
    );
    console.log(`  sent per receiver over 5 s          ${(nosso.taxa / 1e6).toFixed(2)} Mbit/s`);
    console.log(`  peer: uncapped link over 5 s        ${(par.taxa / 1e6).toFixed(2)} Mbit/s`);

    const nossa = pesoDaPagina('remote.html');
    const mesa = pesoDaPagina('app.html');
    console.log('page weight (html + scripts + styles; the server sends them uncompressed)');
    console.log(
      `  phone page   ${(nossa.bruto / 1024).toFixed(1)} KiB sent, ${(nossa.gzip / 1024).toFixed(1)} KiB gzip`,
    );
    console.log(`  peer: desk   ${(mesa.bruto / 1024).toFixed(1)} KiB sent, ${(mesa.gzip / 1024).toFixed(1)} KiB gzip`);
    const t = await primeiraTela(`${base}/remote?chave=${key}`, '.abas');
    const tm = await primeiraTela(`${base}/app.html`, 'canvas');
    console.log('first render, mobile emulation, CPU 4x slower (goal: first render < 1 s on loopback)');
    console.log(linha('  phone: first contentful paint', t.fcp));
    console.log(linha('  phone: remote drawn (tab bar)', t.pronta));
    console.log(linha('  phone: interactive', t.tti));
    console.log(linha('  peer: desk first contentful paint', tm.fcp));
    console.log(linha('  peer: desk drawn (canvas)', tm.pronta));
    console.log(linha('  peer: desk interactive', tm.tti));
  } finally {
    await program.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
