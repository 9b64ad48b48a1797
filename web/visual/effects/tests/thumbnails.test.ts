import type { Browser, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type { Site } from '../../../../tests/support/browser';
import { browserForFile } from '../../../../tests/support/browser-for-file';
import { MINIATURAS, PRESETS } from '../../../model/catalog';

let site: Site;
let browser: Browser;
let page: Page;

browserForFile(async (s, b) => {
  site = s;
  browser = b;
  page = await browser.newPage();
  await page.goto(site.url + 'visual/tests/harness.html');
});

describe('effect thumbnails', () => {
  it('every catalogue id has a WebP picture served from the thumbnail folder', async () => {
    for (const { id } of PRESETS) {
      const res = await fetch(new URL(`${MINIATURAS}/${id}.webp`, site.url));
      expect(res.status, id).toBe(200);
      expect(res.headers.get('content-type'), id).toBe('image/webp');
      const bytes = Buffer.from(await res.arrayBuffer());
      expect(bytes.subarray(0, 4).toString('latin1'), id).toBe('RIFF');
      expect(bytes.subarray(8, 12).toString('latin1'), id).toBe('WEBP');
    }
  });

  it('each decodes to a 16:9 picture that is not flat', async () => {
    const ids = PRESETS.map((p) => p.id);
    const result = await page.evaluate(
      async ([ids, folder]) => {
        const out: Record<string, { w: number; h: number; spread: number }> = {};
        const c = document.createElement('canvas');
        for (const id of ids) {
          const img = new Image();
          img.src = `${folder}/${id}.webp`;
          await img.decode();
          c.width = img.naturalWidth;
          c.height = img.naturalHeight;
          const ctx = c.getContext('2d')!;
          ctx.drawImage(img, 0, 0);
          const d = ctx.getImageData(0, 0, c.width, c.height).data;
          let s = 0;
          let s2 = 0;
          for (let i = 0; i < d.length; i += 4) {
            const l = 0.299 * d[i] + 0.587 * d[i + 1] + 0.114 * d[i + 2];
            s += l;
            s2 += l * l;
          }
          const n = d.length / 4;
          out[id] = { w: img.naturalWidth, h: img.naturalHeight, spread: Math.sqrt(s2 / n - (s / n) ** 2) };
        }
        return out;
      },
      [ids, MINIATURAS] as const,
    );
    for (const id of ids) {
      expect(result[id].w * 9, id).toBe(result[id].h * 16);
      expect(result[id].spread, id).toBeGreaterThan(8);
    }
  });
});
