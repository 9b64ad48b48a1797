// An effect's frame cost before and after a change to its file, in one headless Chromium run:
// the file as it was at a git revision and as it is in the tree are drawn in turn, round after
// round, so a burst of load elsewhere falls on both. Prints the median ms per frame of each and
// their ratio, at 640×360 and 1920×1080.
// With --cpu the figure is the CPU time the browser's GPU process (where software GL draws) spends
// per frame, over five times the frames: on a shared machine other programs' load stretches wall
// time but hardly this.
// Usage: vite-node bench/visual/effect-ab.ts <git revision> <effect id>... [--rounds N] [--cpu]
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { launchChromium, startSite } from '../../tests/support/browser';
import { EFFECT_SIZES as SIZES, median } from './medidas';

const args = process.argv.slice(2);
const roundsAt = args.indexOf('--rounds');
const ROUNDS = roundsAt >= 0 ? Number(args.splice(roundsAt, 2)[1]) : 3;
const cpuAt = args.indexOf('--cpu');
const CPU = cpuAt >= 0;
if (CPU) args.splice(cpuAt, 1);
const [rev, ...ids] = args;
if (!rev || ids.length === 0) {
  console.error('usage: vite-node bench/visual/effect-ab.ts <git revision> <effect id>... [--rounds N]');
  process.exit(2);
}

async function main() {
  const site = await startSite();
  const browser = await launchChromium();
  try {
    const page = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
    page.on('pageerror', (e) => console.error('[bench]', e.message));
    await page.goto(site.url + 'visual/tests/bench.html');
    await page.waitForFunction(() => window.visualBench !== undefined);
    const cdp = await browser.newBrowserCDPSession();
    /** CPU seconds the GPU process has used so far. */
    const gpuCpu = async () => {
      const { processInfo } = (await cdp.send('SystemInfo.getProcessInfo')) as {
        processInfo: { type: string; cpuTime: number }[];
      };
      const gpu = processInfo.find((p) => p.type === 'GPU');
      if (!gpu) throw new Error('no GPU process');
      return gpu.cpuTime;
    };
    const sample = async (id: string, body: string, w: number, h: number, frames: number): Promise<number> => {
      if (!CPU)
        return page.evaluate(([id, body, w, h, n]) => window.visualBench.variant(id, body, w, h, n), [
          id,
          body,
          w,
          h,
          frames,
        ] as const);
      await page.evaluate(([id, body, w, h]) => window.visualBench.prepareVariant(id, body, w, h), [
        id,
        body,
        w,
        h,
      ] as const);
      const before = await gpuCpu();
      await page.evaluate((n) => window.visualBench.drawPrepared(n), 5 * frames);
      const used = (await gpuCpu()) - before;
      await page.evaluate(() => window.visualBench.releasePrepared());
      return (used * 1000) / (5 * frames);
    };
    const file = (id: string) => `web/visual/effects/${id}.glsl`;
    const texts = ids.map((id) => ({
      id,
      before: execFileSync('git', ['show', `${rev}:${file(id)}`], { encoding: 'utf8' }),
      after: readFileSync(file(id), 'utf8'),
    }));
    const samples = texts.map(() => SIZES.map(() => ({ before: [] as number[], after: [] as number[] })));
    for (let r = 0; r < ROUNDS; r++) {
      for (const [i, t] of texts.entries())
        for (const [k, s] of SIZES.entries())
          for (const which of r % 2 ? (['after', 'before'] as const) : (['before', 'after'] as const))
            samples[i][k][which].push(await sample(t.id, t[which], s.w, s.h, s.frames));
      process.stderr.write(`round ${r + 1}/${ROUNDS}\n`);
    }
    console.log(
      `${ROUNDS} rounds, median ${CPU ? 'GPU-process CPU ms' : 'ms'} per frame; before = ${rev}, after = the working tree`,
    );
    console.log('| effect | 640×360 before | after | ratio | 1920×1080 before | after | ratio |');
    console.log('|---|---|---|---|---|---|---|');
    for (const [i, t] of texts.entries()) {
      const cells = SIZES.map((_, k) => {
        const b = median(samples[i][k].before);
        const a = median(samples[i][k].after);
        return `${b.toFixed(1)} | ${a.toFixed(1)} | ${(a / b).toFixed(2)}`;
      });
      console.log(`| ${t.id} | ${cells.join(' | ')} |`);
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
