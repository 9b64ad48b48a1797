// Pictures of the visual engine for the README, made with the real pages in Debian's Chromium:
//   docs/mesa-fractal.webp     the desk page, its preview running `fractal` at default parameters
//   docs/oito-efeitos.webp     contact sheet of the first eight effects (defaults, one moment, moderate audio)
// (PNG from Chromium, encoded to WebP with cwebp from Debian's webp package)
//
//   npx vite-node tools/visual-docs.ts
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchChromium, startSite } from '../tests/support/browser';
import { PRESETS, presetById } from '../web/model/catalog';
import { VisualHarness } from '../web/visual/tests/render-client';
import { toWebp, writeContactSheet, type Cell } from './contact-sheet';

// the catalogue's first eight
const EIGHT = PRESETS.slice(0, 8).map((p) => p.id);
const CELL_W = 384;
const CELL_H = 216;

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
    const cells: Cell[] = [];
    for (const id of EIGHT) {
      const px = await vh.renderEffect(id, CELL_W, CELL_H, {
        uTime: 6,
        uBass: 0.5,
        uMid: 0.4,
        uTreble: 0.3,
        uVolume: 0.5,
      });
      cells.push({ name: presetById(id)!.name + ' · ' + id, data: Array.from(px.data) });
    }
    await writeContactSheet(vh.page, cells, CELL_W, CELL_H, join(tmp, 'oito.png'));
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
