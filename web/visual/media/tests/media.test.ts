// Media layers through the real renderer and store in Chromium: fitting, orientation, colour
// key, GIF frames, camera streams, imports and the release of what removed layers held.
import { describe, expect, it } from 'vitest';
import { FAKE_MEDIA_FLAGS } from '../../../../tests/support/browser';
import { browserForFile } from '../../../../tests/support/browser-for-file';
import { makeLayer, type Layer } from '../../../model/layers';
import { DEFAULT_PARAMS } from '../../../model/params';
import { VisualHarness, type EngineHandle, type Pixels } from '../../tests/render-client';

let vh: VisualHarness;
browserForFile(
  async (site, browser) => {
    vh = await VisualHarness.open(browser, site);
  },
  () => FAKE_MEDIA_FLAGS,
);

type Rgb = [number, number, number];
const W = 64;
const H = 36;
const still = { ...DEFAULT_PARAMS, speed: 0 };
const black = (): Layer => ({ ...makeLayer('fractal'), enabled: false });

const m = <T>(fn: string, ...args: unknown[]): Promise<T> =>
  vh.page.evaluate(([fn, args]) => (window.mediaHarness as any)[fn as string](...(args as unknown[])), [
    fn,
    args,
  ] as const) as Promise<T>;

/** A renderer showing `layers`, after every media resource has its picture. */
async function showing(layers: Layer[], e?: EngineHandle): Promise<{ e: EngineHandle; px: Pixels }> {
  e ??= await vh.engine(W, H);
  await e.set({ params: still, layers });
  expect(await m('settle')).toBe(true);
  await e.frame(0);
  return { e, px: await e.frame(16) };
}

describe('fitting and orientation', () => {
  // 300 × 200: the top quarter red, the rest blue. In a 64 × 36 target the picture is 54 × 36
  // when contained, 64 × 42.7 (cropped top and bottom) when covering, 64 × 36 when stretched.
  it.each([
    ['contain', 54, 9],
    ['cover', 64, 7.3],
    ['stretch', 64, 9],
  ] as const)('%s: %d columns wide, red band of %d rows at the top', async (fit, columns, redRows) => {
    const url = await m<string>('imageUrl', 300, 200, [0, 0, 255], [{ x: 0, y: 0, w: 300, h: 50, rgb: [255, 0, 0] }]);
    const layer = await m<Layer>('imageLayer', url, 300, 200, { fit });
    const { px } = await showing([layer]);
    let lit = 0;
    for (let x = 0; x < W; x++) if (px.at(x, 10)[2] > 128) lit++;
    let red = 0;
    for (let y = 0; y < H; y++) if (px.at(32, y)[0] > 128) red++;
    expect(Math.abs(lit - columns)).toBeLessThanOrEqual(1);
    expect(Math.abs(red - redRows)).toBeLessThanOrEqual(1);
    // upright: the red band is at the top (GL rows count from the bottom)
    expect(px.at(32, H - 1)[0]).toBeGreaterThan(200);
    expect(px.at(32, 0)[2]).toBeGreaterThan(200);
    if (fit === 'contain') expect(px.at(1, 10).slice(0, 3)).toEqual([0, 0, 0]);
  });
});

describe('colour key', () => {
  // Threshold 0.4 and edge 0.12 over black: the output is the colour times the key's alpha.
  it.each([
    ['pure green vanishes', 0, 0.12, 0],
    ['inside the threshold vanishes', 0.3, 0.12, 0],
    ['the middle of the edge is half', 0.46, 0.12, 0.5],
    ['beyond the edge stays', 0.6, 0.12, 1],
    ['a zero-width edge cuts hard, without NaN', 0.45, 0, 1],
    ['a zero-width edge still removes the key', 0.35, 0, 0],
  ] as const)('%s (distance %d)', async (_n, distance, smooth, alpha) => {
    const g = Math.round((1 - distance) * 255);
    const url = await m<string>('imageUrl', 16, 9, [0, g, 0]);
    const layer = await m<Layer>('imageLayer', url, 16, 9, {
      fit: 'stretch',
      chromaEnabled: true,
      chromaThreshold: 0.4,
      chromaSmooth: smooth,
    });
    const { px } = await showing([layer]);
    const d = 1 - g / 255;
    const t = smooth > 0 ? Math.min(1, Math.max(0, (d - 0.4) / smooth)) : d >= 0.4 ? 1 : 0;
    const want = g * t * t * (3 - 2 * t);
    expect(Math.abs(px.at(32, 18)[1] - want)).toBeLessThanOrEqual(2);
    expect(Math.abs(want / Math.max(1, g) - alpha)).toBeLessThan(0.05);
  });
});

describe('animated GIF', () => {
  it.each([
    ['the browser decoder', true],
    ['the library decoder', false],
  ])('a two-frame GIF alternates with its frame durations (%s)', async (_n, browserDecoder) => {
    await m('preferBrowserGif', browserDecoder);
    const url = await m<string>(
      'gifUrl',
      8,
      8,
      [
        [255, 0, 0],
        [0, 0, 255],
      ],
      10,
    );
    const layer = await m<Layer>('imageLayer', url, 8, 8, { fit: 'stretch' }, true);
    const e = await vh.engine(W, H);
    await e.set({ params: still, layers: [layer] });
    expect(await m('settle')).toBe(true);
    const seen: string[] = [];
    // 100 ms frames: red over [0, 100), blue over [100, 200), red again, blue from 300
    for (const t of [0, 60, 120, 180, 240, 300]) {
      await new Promise((r) => setTimeout(r, 60)); // the next frame decodes meanwhile
      const [r, , b] = (await e.frame(1000 + t)).at(32, 18);
      seen.push(r > 200 && b < 50 ? 'R' : b > 200 && r < 50 ? 'B' : '?');
    }
    await m('preferBrowserGif', true);
    expect(seen.join('')).toBe('RRBBRB');
  });
});

describe('camera', () => {
  it('a camera layer shows the shared stream, and nothing without one', async () => {
    const camera: Layer = {
      ...makeLayer('fractal'),
      kind: 'camera',
      src: 'camera',
      fit: 'cover',
      mediaW: 16,
      mediaH: 9,
    };
    const e = await vh.engine(W, H);
    await e.set({ params: still, layers: [black(), camera] });
    await m('dropCamera');
    expect((await e.frame(0)).at(32, 18).slice(0, 3)).toEqual([0, 0, 0]);
    await m('installColourCamera', [200, 40, 90]);
    expect(await m('settle')).toBe(true);
    const [r, g, b] = (await e.frame(16)).at(32, 18);
    expect([Math.abs(r - 200), Math.abs(g - 40), Math.abs(b - 90)].every((d) => d <= 3)).toBe(true);
    await m('dropCamera');
  });
});

describe('imports and limits', () => {
  const layers = () =>
    m<{ kind: string; src: string | null; w: number; h: number; animated: boolean }[]>('storeLayers');

  it('a plain-background PNG loses its background; one with its own alpha is kept', async () => {
    await m('resetStore');
    // white 40 × 30 with a red centre and a light grey patch 43 units from white
    const png = {
      w: 40,
      h: 30,
      fill: [255, 255, 255] as Rgb,
      rects: [
        { x: 15, y: 10, w: 10, h: 10, rgb: [255, 0, 0] as Rgb },
        { x: 2, y: 20, w: 4, h: 4, rgb: [230, 230, 230] as Rgb },
      ],
    };
    expect(await m('importBytes', null, 'foto.png', 'image/png', png)).toBeNull();
    const added = (await layers())[1];
    expect(added).toMatchObject({ kind: 'image', w: 40, h: 30, animated: false });
    const pic = await m<{ w: number; data: number[] }>('urlPixels', added.src);
    const alpha = (x: number, y: number) => pic.data[(y * pic.w + x) * 4 + 3];
    // alpha = 255 × clamp((distance − 22) / 64): white 0, grey (43.3) 85, red 255
    expect([alpha(0, 0), alpha(3, 21), alpha(20, 15)]).toEqual([0, 85, 255]);

    await m('resetStore');
    const own = { ...png, rects: [{ x: 0, y: 0, w: 2, h: 2, rgb: [255, 255, 255] as Rgb, a: 0.5 }] };
    expect(await m('importBytes', null, 'alfa.png', 'image/png', own)).toBeNull();
    const kept = await m<{ w: number; data: number[] }>('urlPixels', (await layers())[1].src);
    expect(kept.data[(20 * kept.w + 20) * 4 + 3]).toBe(255); // the white field stays opaque
  });

  it('an unreadable file adds nothing and is released; a GIF is marked animated', async () => {
    await m('resetStore');
    const text = await m<string | null>('importBytes', [1, 2, 3, 4], 'quebrado.png', 'image/png');
    expect(text).toBe('Não foi possível abrir este arquivo como imagem ou vídeo.');
    expect(await m('importBytes', [0, 0, 0], 'quebrado.webm', 'video/webm')).toBe(text);
    expect((await layers()).length).toBe(1);
    const gif = await vh.page.evaluate(async () =>
      Array.from(
        new Uint8Array(
          await (
            await fetch(
              window.mediaHarness.gifUrl(
                4,
                4,
                [
                  [0, 255, 0],
                  [0, 0, 0],
                ],
                5,
              ),
            )
          ).arrayBuffer(),
        ),
      ),
    );
    expect(await m('importBytes', gif, 'anim.gif', 'image/gif')).toBeNull();
    expect((await layers())[1]).toMatchObject({ kind: 'image', w: 4, h: 4, animated: true });
  });

  it('refuses a fifth layer and a second camera, saying so, and releases what it made', async () => {
    await m('resetStore');
    await m('storeAdd', 'camera');
    await m('storeAdd', 'camera');
    expect((await layers()).filter((l) => l.kind === 'camera').length).toBe(1);
    await m('storeAdd', 'shader');
    await m('storeAdd', 'shader');
    expect((await layers()).length).toBe(4);
    const png = { w: 4, h: 4, fill: [10, 20, 30] as Rgb };
    expect(await m('importBytes', null, 'quinta.png', 'image/png', png)).toBe(
      'Limite de 4 camadas: remova uma camada para adicionar a mídia.',
    );
    expect((await layers()).length).toBe(4);
    // without a camera layer, a full stack refuses the camera before opening the device
    await vh.page.evaluate(() => {
      const s = (window as any).__prismotron.getState();
      s.setLayers(s.layers.map((l: Layer) => (l.kind === 'camera' ? { ...l, kind: 'shader', src: undefined } : l)));
    });
    expect(await m('ligarCamera')).toBe('Não há espaço para a camada da câmera: o limite é de 4 camadas.');
    expect(
      await vh.page.evaluate(() =>
        (window as any).__prismotron.getState().layers.some((l: Layer) => l.kind === 'camera'),
      ),
    ).toBe(false);
  });

  it('removing media layers and disposing the renderer give back every texture and URL', async () => {
    const e = await vh.engine(W, H);
    await m('countTextures');
    const a = await m<string>('imageUrl', 8, 8, [255, 0, 0]);
    const b = await m<string>(
      'gifUrl',
      8,
      8,
      [
        [255, 0, 0],
        [0, 0, 255],
      ],
      10,
    );
    await showing([black(), await m('imageLayer', a, 8, 8), await m('imageLayer', b, 8, 8, {}, true)], e);
    expect([await m('mediaCount'), await m('textureBalance')]).toEqual([2, 2]);
    await e.set({ layers: [black()] });
    expect([await m('mediaCount'), await m('textureBalance')]).toEqual([0, 0]);
    await e.set({ layers: [black(), await m('imageLayer', a, 8, 8)] });
    await m('disposeEngine');
    expect(await m('textureBalance')).toBeLessThan(0); // the renderer's own targets went too

    // the store releases a removed layer's object URL
    await m('resetStore');
    await m('importBytes', null, 'x.png', 'image/png', {
      w: 4,
      h: 4,
      fill: [1, 2, 3],
      rects: [{ x: 1, y: 1, w: 1, h: 1, rgb: [0, 0, 0], a: 0.2 }],
    });
    const url = (await layers())[1].src;
    expect(await m('urlAlive', url)).toBe(true);
    await m('removeLast');
    expect(await m('urlAlive', url)).toBe(false);
  });
});
