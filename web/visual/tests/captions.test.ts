// Captions drawn by the real renderer in Chromium, read back as pixels; lyrics parsed and
// picked as values in the same page.
import type { Browser, Page } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import { browserForFile } from '../../../tests/support/browser-for-file';

let page: Page;
let browser: Browser;
browserForFile(async (site, b) => {
  browser = b;
  page = await browser.newPage({ deviceScaleFactor: 1 });
  await page.goto(site.url + 'visual/tests/captions-harness.html');
  await page.waitForFunction(() => (window as any).harnessReady === true);
});

interface Frame {
  width: number;
  height: number;
  bands: [number, number][];
  minX: number;
  maxX: number;
  alphas: number[];
  glow: boolean;
  blank: boolean;
  sum: number;
}
const GREEN = '#00ff00';
const draw = (c: unknown, size?: [number, number]): Promise<Frame> =>
  page.evaluate(([c, size]) => (window as any).caption(c, size), [c, size] as const);

const centre = (b: [number, number]) => (b[0] + b[1]) / 2;

beforeAll(async () => {
  // a first caption with the font already loaded, so layout below is the font's own
  await page.evaluate(() => (window as any).waitFont());
});

describe('captions over the picture', () => {
  it('places the text at the top, centre or bottom with its margin', async () => {
    // 180 lines: size 0.1 → 18 px, line height 22.5, margin 10.8
    const cases = [
      ['top', 10.8 + 11.25],
      ['center', 90],
      ['bottom', 180 - 10.8 - 11.25],
    ] as const;
    for (const [position, y] of cases) {
      const f = await draw({ text: 'OLA', position, size: 0.1, color: GREEN }, [320, 180]);
      expect(f.bands.length, position).toBe(1);
      expect(Math.abs(centre(f.bands[0]) - y), position).toBeLessThan(3);
      expect(Math.abs((f.minX + f.maxX) / 2 - 160), position).toBeLessThan(3);
    }
  });

  it('wraps long text into lines no wider than 86% of the output, one line-height apart', async () => {
    const f = await draw(
      { text: 'UMA FRASE LONGA QUE NAO CABE NUMA LINHA SO', position: 'center', size: 0.1, color: GREEN },
      [320, 180],
    );
    expect(f.bands.length).toBeGreaterThanOrEqual(2);
    expect(f.minX).toBeGreaterThanOrEqual(Math.floor(0.07 * 320) - 1);
    expect(f.maxX).toBeLessThanOrEqual(Math.ceil(0.93 * 320) + 1);
    expect(Math.abs(centre(f.bands[1]) - centre(f.bands[0]) - 22.5)).toBeLessThan(3);
  });

  it('shows nothing for blank text and keeps the canvas opaque under the glow', async () => {
    const blank = await draw({ text: '   ', position: 'center', size: 0.1, color: GREEN }, [320, 180]);
    expect(blank.blank).toBe(true);
    const shown = await draw({ text: 'BRILHO', position: 'center', size: 0.14, color: GREEN });
    expect(shown.alphas).toEqual([255]);
    // the glow is there around the fill
    expect([shown.glow, shown.bands.length]).toEqual([true, 1]);
  });

  it('redraws at the new size in the same frame after a resize', async () => {
    await draw({ text: 'OLA', position: 'bottom', size: 0.1, color: GREEN }, [320, 180]);
    const f = await draw(undefined, [480, 360]);
    // 360 lines: 36 px font, line 45, margin 21.6
    expect(Math.abs(centre(f.bands[0]) - (360 - 21.6 - 22.5))).toBeLessThan(4);
    expect(f.bands[0][1] - f.bands[0][0]).toBeGreaterThan(18);
    expect(Math.abs((f.minX + f.maxX) / 2 - 240)).toBeLessThan(4);
  });

  it('never draws smaller than 12 px', async () => {
    // 0.03 × 180 = 5.4 px would be unreadable; 12 px caps stand about 9 rows tall
    const f = await draw({ text: 'HHHH', position: 'center', size: 0.03, color: GREEN }, [320, 180]);
    const tall = f.bands[0][1] - f.bands[0][0] + 1;
    expect(tall).toBeGreaterThanOrEqual(7);
    expect(tall).toBeLessThanOrEqual(12);
  });
});

describe('the caption font', () => {
  it('redraws a caption laid out before the font arrived once it has', async () => {
    const page2 = await browser.newPage({ deviceScaleFactor: 1 });
    await page2.goto(page.url());
    await page2.waitForFunction(() => (window as any).harnessReady === true);
    const run = (c?: unknown) => page2.evaluate((c) => (window as any).caption(c, [320, 180]), c);
    const text = { text: 'WWW OOO', position: 'center', size: 0.14, color: GREEN };
    expect(await page2.evaluate(() => (window as any).fontLoaded())).toBe(false);
    const before = await run(text);
    await page2.evaluate(() => (window as any).waitFont());
    await page2.evaluate(() => new Promise((r) => setTimeout(r, 50)));
    const after = await run();
    await page2.evaluate(() => (window as any).fresh());
    const fresh = await run(text);
    expect(after.sum).toBe(fresh.sum);
    expect(before.sum).not.toBe(after.sum);
    await page2.close();
  });
});

describe('lyrics', () => {
  it('parses LRC lines into sorted cues and writes them back', async () => {
    const r = await page.evaluate(() => {
      const w = window as any;
      const cues = w.parseLrc(
        '[00:10.00][01:10]refrão\n[00:04.5] segunda linha \n[00:00] primeira linha\nsem tempo\n[00:07.25]\n[0:03:120]três',
      );
      return { cues, text: w.formatLrc(cues) };
    });
    expect(r.cues).toEqual([
      { time: 0, text: 'primeira linha' },
      { time: 3.12, text: 'três' },
      { time: 4.5, text: 'segunda linha' },
      { time: 10, text: 'refrão' },
      { time: 70, text: 'refrão' },
    ]);
    expect(r.text.split('\n')).toEqual([
      '[00:00.00] primeira linha',
      '[00:03.12] três',
      '[00:04.50] segunda linha',
      '[00:10.00] refrão',
      '[01:10.00] refrão',
    ]);
  });

  it('picks the cue reached last, nothing before the first', async () => {
    const cues = [
      { time: 2, text: 'a' },
      { time: 5, text: 'b' },
      { time: 5, text: 'b2' },
      { time: 9, text: 'c' },
    ];
    const at = await page.evaluate(
      (cues) => [0, 1.99, 2, 4.9, 5, 8.99, 9, 100].map((t) => (window as any).cueTextAt(cues, t)),
      cues,
    );
    expect(at).toEqual(['', '', 'a', 'a', 'b', 'b', 'c', 'c']);
  });
});
