// Renders the effect thumbnails web/public/efeitos/<id>.webp (served as /efeitos/<id>.webp)
// and the contact sheet docs/efeitos.webp, with the real effect programs in Debian's Chromium.
//
//   npx vite-node tools/thumbnails.ts            all 28 effects and the sheet
//   npx vite-node tools/thumbnails.ts fractal    only the named effects (the sheet is kept)
//
// Every effect is drawn at the default show parameters, at one moment of the clock and with
// one moderate audio level, so the pictures compare with one another. A few effects get
// their own moment where the shared one catches them at an unrepresentative instant.
import { mkdirSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { launchChromium, startSite } from '../tests/support/browser';
import { PRESETS } from '../web/model/catalog';
import { VisualHarness, type Uniforms } from '../web/visual/tests/render-client';

const root = resolve(__dirname, '..');
const THUMB_W = 320;
const THUMB_H = 180;
const QUALITY = 0.82;

/** The shared moment and audio level. */
const MOMENT: Uniforms = { uTime: 6.0, uBass: 0.55, uMid: 0.45, uTreble: 0.35, uVolume: 0.5 };

/** Moments of the effects that the shared one shows badly (the reason beside each). */
const OWN_MOMENT: Record<string, number> = {
  'plasma-storm': 1.0, // a discharge is lit
};

function dataUrlBytes(url: string): Buffer {
  return Buffer.from(url.slice(url.indexOf(',') + 1), 'base64');
}

async function main(): Promise<void> {
  const wanted = process.argv.slice(2);
  const unknown = wanted.filter((id) => !PRESETS.some((p) => p.id === id));
  if (unknown.length) throw new Error(`unknown effect ids: ${unknown.join(', ')}`);
  const ids = wanted.length ? wanted : PRESETS.map((p) => p.id);

  const site = await startSite();
  const browser = await launchChromium();
  try {
    const vh = await VisualHarness.open(browser, site);
    const outDir = resolve(root, 'web/public/efeitos');
    mkdirSync(outDir, { recursive: true });
    const thumbs: Record<string, string> = {};

    for (const id of ids) {
      const u = { ...MOMENT, uTime: OWN_MOMENT[id] ?? MOMENT.uTime };
      const px = await vh.renderEffect(id, THUMB_W, THUMB_H, u);
      // GL rows come bottom first; the 2D canvas wants them top first.
      const url = await vh.page.evaluate(
        ([data, w, h, q]) => {
          const c = document.createElement('canvas');
          c.width = w;
          c.height = h;
          const ctx = c.getContext('2d')!;
          const img = ctx.createImageData(w, h);
          for (let y = 0; y < h; y++) img.data.set(data.slice((h - 1 - y) * w * 4, (h - y) * w * 4), y * w * 4);
          ctx.putImageData(img, 0, 0);
          return c.toDataURL('image/webp', q);
        },
        [Array.from(px.data), THUMB_W, THUMB_H, QUALITY] as const,
      );
      if (!url.startsWith('data:image/webp')) throw new Error('this Chromium cannot encode WebP');
      writeFileSync(resolve(outDir, `${id}.webp`), dataUrlBytes(url));
      thumbs[id] = url;
      console.log(`efeitos/${id}.webp`);
    }

    if (wanted.length === 0) {
      // Contact sheet: four per row in catalogue order; number, name, id and description under each.
      const entries = PRESETS.map((p, i) => ({
        n: i + 1,
        id: p.id,
        name: p.name,
        description: p.description,
        url: thumbs[p.id],
      }));
      const sheet = await vh.page.evaluate(
        async ([entries, w, h]) => {
          const cols = 4;
          const pad = 12;
          const label = 76;
          const rows = Math.ceil(entries.length / cols);
          const c = document.createElement('canvas');
          c.width = cols * (w + pad) + pad;
          c.height = rows * (h + label + pad) + pad;
          const ctx = c.getContext('2d')!;
          ctx.fillStyle = '#0b0b10';
          ctx.fillRect(0, 0, c.width, c.height);
          const wrap = (text: string, maxW: number): string[] => {
            const lines: string[] = [];
            let line = '';
            for (const word of text.split(' ')) {
              const next = line ? `${line} ${word}` : word;
              if (ctx.measureText(next).width > maxW && line) {
                lines.push(line);
                line = word;
              } else line = next;
            }
            if (line) lines.push(line);
            return lines;
          };
          for (const [k, e] of entries.entries()) {
            const x = pad + (k % cols) * (w + pad);
            const y = pad + Math.floor(k / cols) * (h + label + pad);
            const img = new Image();
            img.src = e.url;
            await img.decode();
            ctx.drawImage(img, x, y, w, h);
            ctx.fillStyle = '#f2f2f7';
            ctx.font = 'bold 15px sans-serif';
            ctx.fillText(`${e.n}. ${e.name}`, x, y + h + 18);
            ctx.fillStyle = '#8d8da0';
            ctx.font = '12px monospace';
            ctx.fillText(e.id, x, y + h + 34);
            ctx.fillStyle = '#b9b9c8';
            ctx.font = '12px sans-serif';
            wrap(e.description, w)
              .slice(0, 2)
              .forEach((l, i) => ctx.fillText(l, x, y + h + 51 + i * 15));
          }
          return c.toDataURL('image/webp', 0.85);
        },
        [entries, THUMB_W, THUMB_H] as const,
      );
      mkdirSync(resolve(root, 'docs'), { recursive: true });
      writeFileSync(resolve(root, 'docs/efeitos.webp'), dataUrlBytes(sheet));
      console.log('docs/efeitos.webp');
    }
  } finally {
    await browser.close();
    await site.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
