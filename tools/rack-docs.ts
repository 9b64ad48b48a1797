// Pictures of the analog rack and media layers for the README, made with the real pages in
// Debian's Chromium:
//   docs/looks.webp         the twelve looks applied to one effect (after a second of frames)
//   docs/mesa-chroma.webp   the desk with an image layer keyed (green removed) over an effect,
//                           the FX panel open
// (PNG from Chromium, encoded to WebP with cwebp from Debian's webp package)
//
//   npx vite-node tools/rack-docs.ts
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchChromium, startSite } from '../tests/support/browser';
import { ANALOG_PRESETS } from '../web/model/analogRack';
import { makeLayer } from '../web/model/layers';
import { DEFAULT_PARAMS } from '../web/model/params';
import { VisualHarness } from '../web/visual/tests/render-client';
import { toWebp, writeContactSheet, type Cell } from './contact-sheet';

const EFFECT = 'neon-liquid';
const CELL_W = 384;
const CELL_H = 216;

async function main(): Promise<void> {
  const tmp = mkdtempSync(join(tmpdir(), 'rack-docs-'));
  const site = await startSite();
  const browser = await launchChromium();
  try {
    const vh = await VisualHarness.open(browser, site);
    const cells: Cell[] = [];
    for (const look of ANALOG_PRESETS) {
      const e = await vh.engine(CELL_W, CELL_H);
      await e.set({
        layers: [makeLayer(EFFECT)],
        params: DEFAULT_PARAMS,
        audio: { bass: 0.5, mid: 0.4, treble: 0.3, volume: 0.5, spectrum: [] },
      });
      await vh.page.evaluate((id) => window.rackHarness.look(id), look.id);
      await vh.page.evaluate(() => window.rackHarness.run(5000, 60, 16.7));
      const px = await e.frame(5000 + 60 * 16.7);
      cells.push({ name: `${look.name} · ${look.chip}`, data: Array.from(px.data) });
    }
    await writeContactSheet(vh.page, cells, CELL_W, CELL_H, join(tmp, 'looks.png'));
    toWebp(join(tmp, 'looks.png'), 'looks.webp');

    const desk = await browser.newPage({ viewport: { width: 1440, height: 900 } });
    desk.on('pageerror', (e) => console.error('[mesa]', e.message));
    await desk.goto(site.url + 'app.html');
    await desk.waitForSelector('canvas[data-testid="visual-canvas"]', { timeout: 180_000 });
    await desk.evaluate(async () => {
      // a title card shot on green, keyed out over the effect
      const c = document.createElement('canvas');
      c.width = 640;
      c.height = 360;
      const g = c.getContext('2d')!;
      g.fillStyle = '#00ff00';
      g.fillRect(0, 0, 640, 360);
      g.fillStyle = '#ffffff';
      g.font = 'bold 64px sans-serif';
      g.textAlign = 'center';
      g.fillText('AO VIVO', 320, 200);
      g.strokeStyle = '#ff2d55';
      g.lineWidth = 10;
      g.strokeRect(150, 110, 340, 130);
      const blob = await new Promise<Blob>((ok) => c.toBlob((b) => ok(b!), 'image/png'));
      const s = (window as any).__prismotron.getState();
      s.setRenderRes('auto');
      s.setPreset('neon-liquid');
      s.addMediaLayer('image', URL.createObjectURL(blob), 'cartela-verde.png', 640, 360, false);
      const id = (window as any).__prismotron.getState().layers[1].id;
      s.updateLayer(id, { chromaEnabled: true, blendMode: 'normal', opacity: 1 });
    });
    await desk.waitForTimeout(Number(process.env.SETTLE_MS ?? 4000));
    await desk.screenshot({ path: join(tmp, 'mesa.png') });
    toWebp(join(tmp, 'mesa.png'), 'mesa-chroma.webp');
    console.log('docs/looks.webp docs/mesa-chroma.webp');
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
