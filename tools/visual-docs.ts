// Pictures of the visual engine for the README, made with the real pages in Debian's Chromium:
//   docs/mesa-fractal.webp     the desk page, its preview running `fractal` at default parameters
//   docs/oito-efeitos.webp     contact sheet of the first eight effects (defaults, one moment, moderate audio)
// (PNG from Chromium, encoded to WebP with cwebp from Debian's webp package)
//
//   npx vite-node tools/visual-docs.ts
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { launchChromium, startSite } from '../tests/support/browser';
import { presetById } from '../web/visual/catalog';
import { VisualHarness } from '../web/visual/tests/render-client';

const root = resolve(__dirname, '..');
const EIGHT = ['waves', 'fractal', 'glitch', 'neon-liquid', 'sacred-geometry', 'particles', 'cyber-tunnel', 'fractal-cathedral'];
const CELL_W = 384;
const CELL_H = 216;

function toWebp(png: string, name: string): void {
  execFileSync('cwebp', ['-quiet', '-q', '86', png, '-o', resolve(root, 'docs', name)]);
}

async function main(): Promise<void> {
  const tmp = mkdtempSync(join(tmpdir(), 'visual-docs-'));
  const site = await startSite();
  const browser = await launchChromium();
  try {
    const desk = await browser.newPage({ viewport: { width: 1440, height: 900 } });
    desk.on('pageerror', (e) => console.error('[mesa]', e.message));
    await desk.goto(site.url + 'app.html');
    await desk.waitForSelector('canvas[data-testid="visual-canvas"]');
    await desk.waitForTimeout(Number(process.env.SETTLE_MS ?? 4000));
    await desk.screenshot({ path: join(tmp, 'mesa.png') });
    toWebp(join(tmp, 'mesa.png'), 'mesa-fractal.webp');

    const vh = await VisualHarness.open(browser, site);
    const cells: { name: string; data: number[] }[] = [];
    for (const id of EIGHT) {
      const px = await vh.renderEffect(id, CELL_W, CELL_H, { uTime: 6, uBass: 0.5, uMid: 0.4, uTreble: 0.3, uVolume: 0.5 });
      cells.push({ name: presetById(id)!.name + ' · ' + id, data: Array.from(px.data) });
    }
    const png = await vh.page.evaluate(
      ([cells, w, h]) => {
        const cols = 4;
        const rows = Math.ceil(cells.length / cols);
        const label = 22;
        const c = document.createElement('canvas');
        c.width = cols * w;
        c.height = rows * (h + label);
        const g = c.getContext('2d')!;
        g.fillStyle = '#000';
        g.fillRect(0, 0, c.width, c.height);
        cells.forEach((cell, i) => {
          const img = g.createImageData(w, h);
          // GL rows come bottom first
          for (let y = 0; y < h; y++) img.data.set(cell.data.slice((h - 1 - y) * w * 4, (h - y) * w * 4), y * w * 4);
          const x0 = (i % cols) * w;
          const y0 = Math.floor(i / cols) * (h + label);
          g.putImageData(img, x0, y0);
          g.fillStyle = '#fff';
          g.font = '14px sans-serif';
          g.fillText(cell.name, x0 + 8, y0 + h + 16);
        });
        return c.toDataURL('image/png');
      },
      [cells, CELL_W, CELL_H] as const,
    );
    writeFileSync(join(tmp, 'oito.png'), Buffer.from(png.slice(png.indexOf(',') + 1), 'base64'));
    toWebp(join(tmp, 'oito.png'), 'oito-efeitos.webp');
    console.log('docs/mesa-fractal.webp docs/oito-efeitos.webp');
  } finally {
    rmSync(tmp, { recursive: true, force: true });
    await browser.close();
    await site.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
