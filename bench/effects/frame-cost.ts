// Frame cost of every effect at 640×360 and 1920×1080 in headless Chromium (WebGL on the
// machine's software rasteriser), beside the peer figure from the same run: a bare
// full-screen pass that writes one constant colour, the floor any effect pays for filling the
// target. Also printed: each effect relative to `waves` and to the median effect, and the
// worst effect. Rounds visit the effects in turn and each cell keeps its median over rounds,
// so a burst of load from elsewhere on the machine does not land on one effect only.
// Usage: vite-node bench/effects/frame-cost.ts [rounds]
import { launchChromium, startSite } from '../../tests/support/browser';
import { PRESETS } from '../../web/visual/catalog';

const ROUNDS = Number(process.argv[2] ?? 3);
const SIZES = [
  { w: 640, h: 360, frames: 4 },
  { w: 1920, h: 1080, frames: 1 },
] as const;

const median = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const fmt = (x: number, width = 9) => x.toFixed(x < 10 ? 2 : 1).padStart(width);

async function main() {
  const site = await startSite();
  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    await page.goto(site.url + 'visual/effects/tests/cost.html');
    await page.waitForFunction(() => window.costReady === true);
    const { bare, renderer } = await page.evaluate(() => ({ bare: window.effectCost.BARE, renderer: window.effectCost.renderer }));
    const ids = [bare, ...PRESETS.map((p) => p.id)];
    const samples: Record<string, number[][]> = Object.fromEntries(ids.map((id) => [id, SIZES.map(() => [])]));

    for (let r = 0; r < ROUNDS; r++) {
      for (const id of ids) {
        for (const [k, s] of SIZES.entries()) {
          const ms = await page.evaluate(([id, w, h, n]) => window.effectCost.frameMs(id, w, h, n), [id, s.w, s.h, s.frames] as const);
          samples[id][k].push(ms);
        }
      }
      process.stderr.write(`round ${r + 1}/${ROUNDS}\n`);
    }

    const cost = (id: string, k: number) => median(samples[id][k]);
    const effects = PRESETS.map((p) => p.id);
    const med = SIZES.map((_, k) => median(effects.map((id) => cost(id, k))));
    console.log(`renderer: ${renderer}; ${ROUNDS} rounds, median per cell; ms per frame`);
    console.log(
      `${'effect'.padEnd(22)}${'640x360'.padStart(9)}${'×waves'.padStart(8)}${'×median'.padStart(8)}${'1920x1080'.padStart(11)}${'×waves'.padStart(8)}${'×median'.padStart(8)}`,
    );
    const row = (id: string) => {
      let line = id.padEnd(22);
      for (const [k] of SIZES.entries()) {
        const c = cost(id, k);
        line += fmt(c, k ? 11 : 9) + fmt(c / cost('waves', k), 8) + fmt(c / med[k], 8);
      }
      return line;
    };
    for (const id of effects) console.log(row(id));
    console.log(row(bare) + '   <- peer: bare full-screen pass');
    console.log(`${'median effect'.padEnd(22)}${fmt(med[0])}${''.padStart(16)}${fmt(med[1], 11)}`);
    for (const [k, s] of SIZES.entries()) {
      const worst = effects.reduce((a, b) => (cost(b, k) > cost(a, k) ? b : a));
      const over = effects.filter((id) => cost(id, k) > 3 * med[k]);
      console.log(
        `${s.w}x${s.h}: worst ${worst} ${fmt(cost(worst, k), 0)} ms = ${(cost(worst, k) / cost('waves', k)).toFixed(2)}× waves, ` +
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
