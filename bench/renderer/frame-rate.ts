// Frame rate of the real program's renderers under the test display: the desk preview and the
// projection window (both open, as on a show: one web engine GPU thread, and each window's scene
// rendered on a thread of its own), with the default effect and with four layers, adaptive
// resolution off (every frame at the chosen output) and on. For each case: frames a second of
// each window over several one-second windows (median), and the drawing-buffer size each ended
// at, which with adaptive on shows the scale it chose.
// Usage: vite-node bench/renderer/frame-rate.ts [seconds per case]   (inside scripts/test-env.sh)
import { cpus, loadavg } from 'node:os';
import { Program, waitFor, type CdpPage } from '../../tests/support/programa';

const SECONDS = Number(process.argv[2] ?? 8);
const SETTLE_S = 10;

const setState = (page: CdpPage, action: string, ...args: unknown[]) =>
  page.evaluate(([a, xs]) => (window as any).__prismotron.getState()[a as string](...(xs as unknown[])), [
    action,
    args,
  ] as const);

/** Frames a second in each one-second window over `seconds`, counted on the page's animation frames. */
function frameRates(page: CdpPage, seconds: number): Promise<number[]> {
  return page.evaluate(
    (n) =>
      new Promise<number[]>((done) => {
        const out: number[] = [];
        let t0 = performance.now();
        let frames = 0;
        const step = (now: number) => {
          frames++;
          if (now - t0 >= 1000) {
            out.push((frames * 1000) / (now - t0));
            t0 = now;
            frames = 0;
          }
          if (out.length < (n as number)) requestAnimationFrame(step);
          else done(out);
        };
        requestAnimationFrame(step);
      }),
    seconds,
  ) as Promise<number[]>;
}

/** Hides (or shows again) the page's WebGL canvas; its renderer keeps running at the 16 × 9 fallback. */
const hidePictures = (page: CdpPage, hidden: boolean) =>
  page.evaluate((h) => {
    let style = document.getElementById('bench-oculta') as HTMLStyleElement | null;
    if (!style) {
      style = document.createElement('style');
      style.id = 'bench-oculta';
      document.head.appendChild(style);
    }
    style.textContent = h ? 'canvas[data-testid="visual-canvas"] { display: none !important; }' : '';
  }, hidden);

/**
 * Puts (or takes away) a 20 px square in the page's corner whose colour changes on every animation
 * frame: the window has something new to show each frame, but there is next to nothing to draw.
 */
const blinkingSquare = (page: CdpPage, on: boolean) =>
  page.evaluate((o) => {
    const w = window as unknown as { __benchSquare?: { el: HTMLDivElement; raf: number } };
    if (o && !w.__benchSquare) {
      const el = document.createElement('div');
      el.style.cssText = 'position:fixed;left:0;top:0;width:20px;height:20px;z-index:99999';
      document.body.appendChild(el);
      let n = 0;
      const step = () => {
        el.style.background = n++ & 1 ? '#f00' : '#0f0';
        w.__benchSquare!.raf = requestAnimationFrame(step);
      };
      w.__benchSquare = { el, raf: requestAnimationFrame(step) };
    } else if (!o && w.__benchSquare) {
      cancelAnimationFrame(w.__benchSquare.raf);
      w.__benchSquare.el.remove();
      delete w.__benchSquare;
    }
  }, on);

const median = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
};

const canvasInfo = (page: CdpPage) =>
  page.evaluate(() => {
    const c = document.querySelector('canvas[data-testid="visual-canvas"]') as HTMLCanvasElement;
    const status = document.querySelector('.previa-status')?.textContent ?? '';
    return { w: c.width, h: c.height, cssW: c.clientWidth, cssH: c.clientHeight, status };
  }) as Promise<{ w: number; h: number; cssW: number; cssH: number; status: string }>;

async function main() {
  const program = await Program.start();
  try {
    const desk = await program.page('/app.html');
    await waitFor(() => desk.evaluate(() => !!(window as any).__prismotron), 30_000, 'the desk store');
    await desk.evaluate(() => (window as any).__PRISMOTRON__.core.invoke('abrir_projecao', {}));
    const stage = await program.page('/stage.html');
    await waitFor(
      () => stage.evaluate(() => !!document.querySelector('canvas[data-testid="visual-canvas"]')),
      30_000,
      'the projection canvas',
    );
    console.log(
      `${SECONDS} one-second windows per case after ${SETTLE_S} s to settle; output "1080"; ${cpus().length} cores, load ${loadavg()[0].toFixed(1)}`,
    );
    console.log('| case | adaptive | desk fps (median) | desk buffer | projection fps (median) | projection buffer |');
    console.log('|---|---|---|---|---|---|');
    const cases: [string, () => Promise<unknown>][] = [
      ['default (fractal)', async () => {}],
      [
        'four layers',
        async () => {
          for (const p of ['waves', 'glitch', 'neon-liquid']) await setState(desk, 'addLayer', p);
        },
      ],
    ];
    // The ceiling: both pictures hidden, so the windows still run their frame loops and the
    // compositor still presents them, but next to nothing is drawn.
    await Promise.all([hidePictures(desk, true), hidePictures(stage, true)]);
    await new Promise((r) => setTimeout(r, SETTLE_S * 1000));
    {
      const [d, s] = await Promise.all([frameRates(desk, SECONDS), frameRates(stage, SECONDS)]);
      console.log(`| pictures hidden (ceiling) | on | ${median(d).toFixed(1)} | — | ${median(s).toFixed(1)} | — |`);
    }
    // What a shown frame costs the windows whatever the renderer draws: the pictures stay hidden
    // and only a 20 px square changes on each frame.
    await Promise.all([blinkingSquare(desk, true), blinkingSquare(stage, true)]);
    await new Promise((r) => setTimeout(r, SETTLE_S * 1000));
    {
      const [d, s] = await Promise.all([frameRates(desk, SECONDS), frameRates(stage, SECONDS)]);
      console.log(
        `| pictures hidden, a 20 px square repainted each frame | on | ${median(d).toFixed(1)} | — | ${median(s).toFixed(1)} | — |`,
      );
    }
    await Promise.all([blinkingSquare(desk, false), blinkingSquare(stage, false)]);
    await Promise.all([hidePictures(desk, false), hidePictures(stage, false)]);
    for (const [name, prepare] of cases) {
      await prepare();
      for (const adaptive of [false, true]) {
        await setState(desk, 'setAdaptiveResolution', adaptive);
        await new Promise((r) => setTimeout(r, SETTLE_S * 1000));
        const [d, s] = await Promise.all([frameRates(desk, SECONDS), frameRates(stage, SECONDS)]);
        const di = await canvasInfo(desk);
        const si = await canvasInfo(stage);
        console.log(
          `| ${name} | ${adaptive ? 'on' : 'off'} | ${median(d).toFixed(1)} | ${di.w}×${di.h} (box ${di.cssW}×${di.cssH}; "${di.status}") | ${median(s).toFixed(1)} | ${si.w}×${si.h} (window ${si.cssW}×${si.cssH}) |`,
        );
      }
    }
  } finally {
    await program.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
