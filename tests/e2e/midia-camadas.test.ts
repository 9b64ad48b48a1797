// The real program under Xvfb: a WebM video and an animated GIF imported through the
// desk's own file input play as layers in the window's engine, and the fake camera shows as a
// layer. The desk canvas is sampled to see the pictures change.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { GifWriter } from 'omggif';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Program, waitFor, type CdpPage } from '../support/programa';

let program: Program;
let desk: CdpPage;

beforeAll(async () => {
  program = await Program.start({ env: { QTWEBENGINE_CHROMIUM_FLAGS: '--use-fake-device-for-media-stream' } });
  desk = await program.page('/app.html');
  await waitFor(
    () => desk.evaluate(() => !!document.querySelector('[data-painel="camadas"]')),
    30_000,
    'the layer panel',
  );
  // a light output so software WebGL keeps up
  await desk.evaluate(() => (window as any).__prismotron.getState().setRenderRes('auto'));
});
afterAll(async () => {
  await program?.close();
});

/** Hands `bytes` to the panel's "Mídia" file input as the user's chosen file. */
function choose(name: string, type: string, bytes: number[]) {
  return desk.evaluate(
    ([name, type, bytes]) => {
      const input = document.querySelector('[data-painel="camadas"] input[type=file]') as HTMLInputElement;
      const dt = new DataTransfer();
      dt.items.add(new File([new Uint8Array(bytes as number[])], name as string, { type: type as string }));
      input.files = dt.files;
      input.dispatchEvent(new Event('change', { bubbles: true }));
    },
    [name, type, bytes] as [string, string, number[]],
  );
}

/** Mean colour of the middle of the desk canvas, sampled `n` times `gapMs` apart. */
function sample(n: number, gapMs: number): Promise<number[][]> {
  return desk.evaluate(
    async ([n, gap]) => {
      const c = document.querySelector('canvas[data-testid="visual-canvas"]') as HTMLCanvasElement;
      const o = document.createElement('canvas');
      o.width = 16;
      o.height = 9;
      const g = o.getContext('2d')!;
      const out: number[][] = [];
      for (let i = 0; i < n; i++) {
        await new Promise((r) => setTimeout(r, gap));
        g.drawImage(c, 0, 0, 16, 9);
        const d = g.getImageData(4, 2, 8, 5).data;
        const m = [0, 0, 0];
        for (let p = 0; p < d.length; p += 4) for (let k = 0; k < 3; k++) m[k] += d[p + k] / (d.length / 4);
        out.push(m.map(Math.round));
      }
      return out;
    },
    [n, gapMs] as [number, number],
  );
}

/** The top layer shown alone, whole and opaque (the layers under it switched off). */
const showTopAlone = () =>
  desk.evaluate(() => {
    const s = (window as any).__prismotron.getState();
    const top = s.layers.length - 1;
    s.setLayers(
      s.layers.map((l: any, i: number) => ({
        ...l,
        enabled: i === top,
        opacity: 1,
        blendMode: 'normal',
        fit: 'stretch',
      })),
    );
  });
const layerKinds = () =>
  desk.evaluate(() =>
    (window as any).__prismotron.getState().layers.map((l: any) => `${l.kind}${l.animated ? '+' : ''}`),
  );
const removeTop = () =>
  desk.evaluate(() => {
    const s = (window as any).__prismotron.getState();
    s.setLayers(s.layers.map((l: any) => ({ ...l, enabled: true })));
    s.removeLayer(s.layers[s.layers.length - 1].id);
  });

const reddish = (c: number[]) => c[0] > 150 && c[2] < 100;
const bluish = (c: number[]) => c[2] > 150 && c[0] < 100;

describe('media layers in the window', () => {
  it('a recorded video plays as a layer', async () => {
    // two seconds of red and blue switching every 250 ms (VP8, recorded by Chromium)
    await choose('clipe.webm', 'video/webm', Array.from(readFileSync(join(__dirname, 'fixtures/vermelho-azul.webm'))));
    await waitFor(async () => (await layerKinds()).includes('video'), 20_000, 'the video layer');
    await showTopAlone();
    const seen = await sample(16, 120);
    expect(seen.some(reddish), JSON.stringify(seen)).toBe(true);
    expect(seen.some(bluish), JSON.stringify(seen)).toBe(true);
    await removeTop();
  });

  it('an animated GIF alternates its frames, decoded in the page', async () => {
    const buf = new Uint8Array(4096);
    const gw = new GifWriter(buf, 8, 8, { palette: [0xff0000, 0x0000ff], loop: 0 });
    gw.addFrame(0, 0, 8, 8, new Array(64).fill(0), { delay: 30 });
    gw.addFrame(0, 0, 8, 8, new Array(64).fill(1), { delay: 30 });
    await choose('anim.gif', 'image/gif', Array.from(buf.slice(0, gw.end())));
    await waitFor(async () => (await layerKinds()).includes('image+'), 20_000, 'the GIF layer');
    await showTopAlone();
    const seen = await sample(14, 120);
    expect(seen.some(reddish), JSON.stringify(seen)).toBe(true);
    expect(seen.some(bluish), JSON.stringify(seen)).toBe(true);
    expect(await desk.evaluate(() => typeof (window as any).ImageDecoder)).toBe('function');
    await removeTop();
  });

  it('the fake camera shows as a live layer', async () => {
    const before = await sample(1, 0);
    await desk.evaluate(() => {
      const b = [...document.querySelectorAll('[data-camera] button')].find(
        (x) => x.textContent === 'Conectar câmera',
      ) as HTMLButtonElement;
      b.click();
    });
    await waitFor(async () => (await layerKinds()).includes('camera'), 20_000, 'the camera layer');
    await waitFor(
      () => desk.evaluate(() => document.querySelector('[data-camera] .chip')?.textContent === 'Ao vivo'),
      10_000,
      'Ao vivo',
    );
    await showTopAlone();
    const seen = await sample(6, 150);
    // the fake device's picture moves, and it is not the effect that was there before
    const spread = (a: number[], b: number[]) => a.reduce((s, v, i) => s + Math.abs(v - b[i]), 0);
    expect(
      seen.some((c) => spread(c, before[0]) > 30),
      JSON.stringify({ before, seen }),
    ).toBe(true);
    expect(
      seen.some((c, i) => i > 0 && spread(c, seen[0]) > 0),
      JSON.stringify(seen),
    ).toBe(true);
  });
});
