// Frame cost of each analog rack module in headless Chromium, beside the median effect layer
// and a peer audio-reactive WebGL visualizer (butterchurn, stock preset) on the same canvas in
// the same run; the draw passes of each case; and the JS heap across 600 frames with every
// module on (the frame loop should allocate nothing).
// A module's cost is the frame with `waves` and that module minus the frame with `waves` alone.
// Usage: vite-node bench/visual/rack-cost.ts [rounds] [heap]   (heap: only the heap figure)
import { launchChromium, startSite } from '../../tests/support/browser';
import { PRESETS } from '../../web/model/catalog';
import { median } from './medidas';

const ROUNDS = Number(process.argv[2] ?? 3);
const HEAP_ONLY = process.argv.includes('heap');
const SIZES = [
  { w: 640, h: 360, frames: 6 },
  { w: 1920, h: 1080, frames: 2 },
] as const;
const ON = { enabled: true };
const MODULES: { name: string; rack: Record<string, unknown> }[] = [
  { name: 'enhancer', rack: { ...ON, enhancerEnabled: true, gamma: 1.2 } },
  {
    name: 'mixer (camera B)',
    rack: { ...ON, mixerEnabled: true, mixerSourceB: 'camera', mixerMode: 'wipe-radial', mixerPosition: 0.5 },
  },
  {
    name: 'feedback',
    rack: { ...ON, feedbackEnabled: true, feedbackBlur: 0.5, feedbackPosterize: 0.3, feedbackColorShift: 0.2 },
  },
  { name: 'dirty mix', rack: { ...ON, dirtyEnabled: true } },
  { name: 'CRT / VHS', rack: { ...ON, crtEnabled: true, ghosting: 0.3, dropout: 0.2, crtPosterize: 0.2 } },
  { name: 'master mix 0.5', rack: { ...ON, mix: 0.5, enhancerEnabled: true } },
];
const ALL_ON = {
  ...ON,
  enhancerEnabled: true,
  mixerEnabled: true,
  mixerSourceB: 'camera',
  feedbackEnabled: true,
  dirtyEnabled: true,
  crtEnabled: true,
  mix: 0.5,
};

const fmt = (x: number, width: number) => x.toFixed(Math.abs(x) < 10 ? 2 : 1).padStart(width);

async function heap(page: import('playwright-core').Page): Promise<void> {
  const [before, after] = await page.evaluate(([rk]) => window.visualBench.heap(160, 90, 600, rk as any), [
    ALL_ON,
  ] as const);
  console.log(
    `JS heap across 600 frames, two layers and every module on: ${before} → ${after} bytes (${after - before >= 0 ? '+' : ''}${after - before})`,
  );
  // no forced collection here: code compiled during the frames counts too
  console.log('bytes left per frame, with collections controlled: npx vitest run web/visual/tests/frame-heap.test.ts');
}

async function main() {
  const site = await startSite();
  const browser = await launchChromium(['--enable-precise-memory-info']);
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
    if (HEAP_ONLY) return await heap(page);
    const ids = PRESETS.map((p) => p.id).filter((id) => info.effects.includes(id));
    type Case =
      { kind: 'effect'; id: string } | { kind: 'rack'; rack: Record<string, unknown> | null } | { kind: 'peer' };
    const cases: Case[] = [
      ...ids.map((id) => ({ kind: 'effect', id }) as Case),
      { kind: 'rack', rack: null },
      ...MODULES.map((m) => ({ kind: 'rack', rack: m.rack }) as Case),
      { kind: 'rack', rack: ALL_ON },
      { kind: 'peer' },
    ];
    const samples = cases.map(() => SIZES.map(() => [] as number[]));
    for (let r = 0; r < ROUNDS; r++) {
      for (const [ci, c] of cases.entries())
        for (const [k, s] of SIZES.entries()) {
          const ms =
            c.kind === 'effect'
              ? await page.evaluate(
                  ([id, w, h, n]) => window.visualBench.ours([id as string], w as number, h as number, n as number),
                  [c.id, s.w, s.h, s.frames] as const,
                )
              : c.kind === 'rack'
                ? await page.evaluate(
                    ([rk, w, h, n]) =>
                      window.visualBench.ours(['waves'], w as number, h as number, n as number, rk as any),
                    [c.rack, s.w, s.h, s.frames] as const,
                  )
                : await page.evaluate(([w, h, n]) => window.visualBench.peer(w, h, n), [s.w, s.h, s.frames] as const);
          samples[ci][k].push(ms);
        }
      process.stderr.write(`round ${r + 1}/${ROUNDS}\n`);
    }
    const cost = (ci: number, k: number) => median(samples[ci][k]);
    const base = ids.length;
    const peer = cases.length - 1;
    const med = SIZES.map((_, k) => median(ids.map((_, ci) => cost(ci, k))));
    console.log(`WebGL renderer: ${info.renderer}`);
    console.log(`peer: butterchurn, stock preset "${info.peer}"; ${ROUNDS} rounds, median per cell; ms per frame`);
    console.log(
      `median effect layer: ${SIZES.map((s, k) => `${s.w}x${s.h} ${fmt(med[k], 0)} ms`).join(', ')}; butterchurn: ${SIZES.map((s, k) => `${s.w}x${s.h} ${fmt(cost(peer, k), 0)} ms`).join(', ')}`,
    );
    console.log(
      `waves alone, rack off: ${SIZES.map((s, k) => `${s.w}x${s.h} ${fmt(cost(base, k), 0)} ms`).join(', ')}`,
    );
    const head = (size: string, w: number) => size.padStart(w) + '×median'.padStart(9) + '÷peer'.padStart(8);
    console.log(
      `${'module (cost over waves alone)'.padEnd(32)}${'passes'.padStart(7)}${head('640x360', 10)}${head('1920x1080', 12)}`,
    );
    const rows = [
      ...MODULES.map((m, i) => ({ name: m.name, ci: base + 1 + i, rack: m.rack })),
      { name: 'all on, mix 0.5', ci: base + 1 + MODULES.length, rack: ALL_ON },
    ];
    for (const row of rows) {
      const passes = await page.evaluate((rk) => window.visualBench.passes(['waves'], rk as any), row.rack);
      let line = row.name.padEnd(32) + String(passes).padStart(7);
      for (const [k] of SIZES.entries()) {
        const own = cost(row.ci, k) - cost(base, k);
        line += fmt(own, k ? 12 : 10) + fmt(own / med[k], 9) + fmt(own / cost(peer, k), 8);
      }
      console.log(line);
    }
    const offPasses = await page.evaluate(() => window.visualBench.passes(['waves'], null));
    console.log(`rack off: ${offPasses} passes for one layer (layers + ${offPasses - 1})`);
    await heap(page);
  } finally {
    await browser.close();
    await site.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
