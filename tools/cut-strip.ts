// Renders docs/corte.webp: a strip of frames across one choreographed cut (fractal → waves),
// drawn by the real renderer and the real cut timeline in Debian's Chromium.
//
//   npx vite-node tools/cut-strip.ts
import { writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { launchChromium, startSite } from '../tests/support/browser';
import { makeLayer } from '../web/model/layers';
import { DEFAULT_PARAMS } from '../web/model/params';

const root = resolve(__dirname, '..');
const W = 240;
const H = 135;
/** Moments of the strip in seconds from the change of effect (the first is just before it). */
const MOMENTS = [-0.2, 0, 0.1, 0.2, 0.35, 0.55, 0.8, 1.1];

async function main(): Promise<void> {
  const site = await startSite();
  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    await page.goto(site.url + 'visual/tests/output-harness.html');
    await page.waitForFunction(() => window.outputHarnessReady === true);
    const audio = { bass: 0.5, mid: 0.4, treble: 0.3, volume: 0.5, spectrum: [] };
    const url = await page.evaluate(
      async ([w, h, moments, before, after, params, audio]) => {
        const hx = window.outputHarness;
        hx.engineCreate(w, h);
        hx.engineSet({ layers: [before], params, audio });
        hx.cutReset(true);
        const strip = document.createElement('canvas');
        strip.width = w * moments.length;
        strip.height = h + 22;
        const g = strip.getContext('2d')!;
        g.fillStyle = '#07050f';
        g.fillRect(0, 0, strip.width, strip.height);
        const t0 = 5000;
        for (let i = 0; i < moments.length; i++) {
          const now = t0 + moments[i] * 1000;
          if (moments[i] >= 0 && i > 0 && moments[i - 1] < 0) {
            hx.engineSet({ layers: [after] });
            hx.cutAt(now, { preset: after.preset });
          } else {
            hx.cutAt(now);
          }
          hx.engineFrame(now);
          const img = new Image();
          img.src = hx.engineImage();
          await img.decode();
          g.drawImage(img, i * w, 0);
          g.fillStyle = '#e8e8f0';
          g.font = '13px sans-serif';
          g.textAlign = 'center';
          g.fillText(moments[i] < 0 ? 'antes' : `${moments[i].toFixed(2)} s`, i * w + w / 2, h + 16);
        }
        return strip.toDataURL('image/webp', 0.85);
      },
      [W, H, MOMENTS, makeLayer('fractal'), makeLayer('waves'), { ...DEFAULT_PARAMS }, audio] as const,
    );
    const out = resolve(root, 'docs/corte.webp');
    writeFileSync(out, Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
    console.log('wrote', out);
  } finally {
    await browser.close();
    await site.close();
  }
}

void main();
