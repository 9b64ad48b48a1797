// Frame cost of the renderer in headless Chromium, beside a peer audio-reactive WebGL visualizer
// (butterchurn with a stock preset) drawing on a canvas of the same size in the same run.
// Cases: each of the 28 effects alone, and four layers composited. Each cell is the median over
// rounds; rounds visit the cases in turn, so a burst of load elsewhere spreads over all of them.
// Each effect is also given relative to `waves` and to the median effect, and the worst effect
// and any effect above three times the median are named at the end.
// Usage: vite-node bench/visual/frame-cost.ts [rounds] [first8]  (first8: only effects 1 to 8)
import { launchChromium, startSite } from '../../tests/support/browser';
import { PRESETS } from '../../web/model/catalog';
import { EFFECT_SIZES as SIZES, median } from './medidas';

const ROUNDS = Number(process.argv[2] ?? 3);
const ONLY_FIRST_EIGHT = process.argv.includes('first8');
// the catalogue's first eight
const FIRST_EIGHT = PRESETS.slice(0, 8).map((p) => p.id);
const FOUR_LAYERS = ['fractal', 'waves', 'neon-liquid', 'particles'];

const fmt = (x: number, width: number) => x.toFixed(x < 10 ? 2 : 1).padStart(width);

async function main() {
  const site = await startSite();
  const browser = await launchChromium();
  try {
    const page = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
    page.on('pageerror', (e) => console.error('[bench]', e.message));
    await page.goto(site.url + 'visual/tests/bench.html');
    await page.waitForFunction(() => window.benchReady === true);
    const info = await page.evaluate(() => ({
      effects: window.visualBench.effects,
      peer: window.visualBench.peerPreset,
      renderer: window.visualBench.renderer(),
    }));
    const ids = ONLY_FIRST_EIGHT ? FIRST_EIGHT : PRESETS.map((p) => p.id).filter((id) => info.effects.includes(id));
    const cases: { name: string; layers: string[] | null }[] = [
      ...ids.map((id) => ({ name: id, layers: [id] })),
      { name: '4 layers', layers: FOUR_LAYERS },
      { name: `peer: butterchurn`, layers: null },
    ];
    const samples = cases.map(() => SIZES.map(() => [] as number[]));
    for (let r = 0; r < ROUNDS; r++) {
      for (const [ci, c] of cases.entries())
        for (const [k, s] of SIZES.entries()) {
          const ms = c.layers
            ? await page.evaluate(([l, w, h, n]) => window.visualBench.ours(l as string[], w, h, n), [
                c.layers,
                s.w,
                s.h,
                s.frames,
              ] as const)
            : await page.evaluate(([w, h, n]) => window.visualBench.peer(w, h, n), [s.w, s.h, s.frames] as const);
          samples[ci][k].push(ms);
        }
      process.stderr.write(`round ${r + 1}/${ROUNDS}\n`);
    }
    const cost = (ci: number, k: number) => median(samples[ci][k]);
    const peer = cases.length - 1;
    console.log(`WebGL renderer: ${info.renderer}`);
    console.log(`peer: butterchurn, stock preset "${info.peer}"; ${ROUNDS} rounds, median per cell; ms per frame`);
    console.log(`four layers: ${FOUR_LAYERS.join(' + ')} (screen 0.8 above the base)`);
    const effectCases = ids.map((_, i) => i);
    const waves = ids.indexOf('waves');
    const med = SIZES.map((_, k) => median(effectCases.map((ci) => cost(ci, k))));
    const head = (size: string, w: number) =>
      size.padStart(w) + '÷peer'.padStart(8) + '×waves'.padStart(8) + '×median'.padStart(8);
    console.log(`${'case'.padEnd(20)}${head('640x360', 10)}${head('1920x1080', 12)}`);
    for (const [ci, c] of cases.entries()) {
      let line = c.name.padEnd(20);
      for (const [k] of SIZES.entries()) {
        line += fmt(cost(ci, k), k ? 12 : 10) + fmt(cost(ci, k) / cost(peer, k), 8);
        line +=
          ci < ids.length && waves >= 0
            ? fmt(cost(ci, k) / cost(waves, k), 8) + fmt(cost(ci, k) / med[k], 8)
            : ''.padStart(16);
      }
      console.log(line);
    }
    for (const [k, s] of SIZES.entries()) {
      const worst = effectCases.reduce((a, b) => (cost(b, k) > cost(a, k) ? b : a));
      const over = effectCases.filter((ci) => cost(ci, k) > 3 * med[k]).map((ci) => ids[ci]);
      const vsWaves = waves >= 0 ? `${(cost(worst, k) / cost(waves, k)).toFixed(2)}× waves, ` : '';
      console.log(
        `${s.w}x${s.h}: median effect ${fmt(med[k], 0)} ms; worst ${ids[worst]} ${fmt(cost(worst, k), 0)} ms = ${vsWaves}` +
          `${(cost(worst, k) / med[k]).toFixed(2)}× median; above 3× median: ${over.length ? over.join(', ') : 'none'}`,
      );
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
