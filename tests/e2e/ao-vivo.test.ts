// Live mode and the projection window in the real program under Xvfb: with the demonstration
// beat the desk's director changes the effect by itself once the dwell allows it, and the
// projection window follows; corners set on the desk map the projected picture.
import { writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Program, waitFor, type CdpPage } from '../support/programa';

let program: Program;
let desk: CdpPage;
let stage: CdpPage;

const stateOf = <T>(page: CdpPage, fn: string): Promise<T> =>
  page.evaluate<T>(`(() => { const s = window.__prismotron.getState(); return ${fn}; })()`);
const deskState = <T>(fn: string) => stateOf<T>(desk, fn);

// The nine effects the director can choose.
const LIVE_EFFECTS = [
  'cyber-tunnel',
  'solar-eclipse',
  'acid-tunnel',
  'particles',
  'plasma-storm',
  'liquid-3d',
  'laser-grid',
  'kaleidoscope',
  'waves',
];

/** Hides (or shows again) a page's WebGL picture; its renderer keeps running at the 16 × 9 fallback. */
const hidePicture = (page: CdpPage, selector: string, hidden: boolean) =>
  page.evaluate(
    ([sel, h]) => {
      let style = document.getElementById('teste-oculta') as HTMLStyleElement | null;
      if (!style) {
        style = document.createElement('style');
        style.id = 'teste-oculta';
        document.head.appendChild(style);
      }
      style.textContent = h ? `${sel} { display: none !important; }` : '';
    },
    [selector, hidden] as const,
  );

/** Animation frames the page runs in one second (0 when none arrives within three). */
const framesPerSecond = (page: CdpPage) =>
  page.evaluate<number>(
    () =>
      new Promise<number>((ok) => {
        let n = 0;
        const t0 = performance.now();
        const step = () => {
          n++;
          if (performance.now() - t0 < 1000) requestAnimationFrame(step);
          else ok(n);
        };
        requestAnimationFrame(step);
        setTimeout(() => ok(0), 3000);
      }),
  );

/** A mono 16-bit WAV: a 60 Hz kick every half second (120 BPM) over a 440 Hz bed and a hiss between kicks. */
function kickTrack(seconds: number): Buffer {
  const rate = 22050;
  const n = rate * seconds;
  const wav = Buffer.alloc(44 + n * 2);
  wav.write('RIFF', 0);
  wav.writeUInt32LE(36 + n * 2, 4);
  wav.write('WAVEfmt ', 8);
  wav.writeUInt32LE(16, 16);
  wav.writeUInt16LE(1, 20);
  wav.writeUInt16LE(1, 22);
  wav.writeUInt32LE(rate, 24);
  wav.writeUInt32LE(rate * 2, 28);
  wav.writeUInt16LE(2, 32);
  wav.writeUInt16LE(16, 34);
  wav.write('data', 36);
  wav.writeUInt32LE(n * 2, 40);
  const beat = rate / 2;
  let seed = 1;
  const noise = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 1073741824 - 1;
  for (let i = 0; i < n; i++) {
    const t = (i % beat) / rate;
    const off = ((i + beat / 2) % beat) / rate;
    const v =
      0.6 * Math.exp(-12 * t) * Math.sin(2 * Math.PI * 60 * t) +
      0.2 * Math.sin((2 * Math.PI * 440 * i) / rate) +
      0.15 * noise() * Math.exp(-30 * off);
    wav.writeInt16LE(Math.round(v * 32000), 44 + i * 2);
  }
  return wav;
}

beforeAll(async () => {
  program = await Program.start();
  desk = await program.page('/app.html');
  // The director samples the audio frames, which run on the page's animation frames; WebGL
  // canvases at 1080 lines cost software GL most of them on a loaded machine, so both pictures
  // follow their (hidden) boxes until one is looked at.
  await hidePicture(desk, '.previa-caixa', true);
  await deskState(`s.setRenderRes('auto')`);
  await desk.evaluate(() => (window as any).__PRISMOTRON__.core.invoke('abrir_projecao', {}));
  stage = await program.page('/stage.html');
  await hidePicture(stage, '.visual-canvas', true);
  // the first frames (shader compiles, the pictures at full size) queue up on the one GL thread
  // both windows share: start once the desk runs at a live show's pace again
  await waitFor(async () => (await framesPerSecond(desk)) >= 20 || undefined, 120_000, 'the desk’s frames to settle');
}, 180_000);
afterAll(async () => {
  await program?.close();
});

describe('live mode and the projection window in the program', () => {
  it(
    'with the demo beat, live mode on and a 5 s dwell the effect changes by itself; the projection window follows',
    { timeout: 120_000 },
    async () => {
      await deskState(
        `(s.setRenderRes('auto'), s.setAudioSource('demo'), s.setAudioStarted(true), s.setLiveDwellSec(5))`,
      );
      await waitFor(() => deskState<boolean>('s.audioLevels.volume > 0'), 15_000, 'the demo beat’s levels');
      const before = await deskState<string>('s.preset');
      await waitFor(
        async () => (await stateOf<string>(stage, 's.preset')) === before || undefined,
        15_000,
        'the projection window in step',
      );
      await deskState('s.setLiveMode(true)');
      const started = Date.now();
      // 9 s at display rate (80 samples, then two decisions 3 s apart, the dwell long past); at
      // 13 frames a second, as on a loaded test machine, 12 s. The decision timing itself is
      // checked on a simulated clock.
      const after = await waitFor(
        async () => {
          const p = await deskState<string>('s.preset');
          return p !== before ? p : undefined;
        },
        45_000,
        'an effect change by live mode',
      );
      expect(Date.now() - started).toBeGreaterThanOrEqual(5000);
      expect(LIVE_EFFECTS).toContain(after);
      const status = await deskState<any>('s.liveStatus');
      expect(status).toMatchObject({ preset: after });
      expect(status.energy).toBeGreaterThan(0.02);
      await waitFor(
        async () => (await stateOf<string>(stage, 's.preset')) === after || undefined,
        10_000,
        'the projection window on the new effect',
      );
      // the projection window only follows: it never runs a director of its own
      expect(await stateOf(stage, 's.liveStatus')).toBeNull();
    },
  );

  it(
    'with an imported track playing, live mode changes the effect after its dwell and its status follows the track',
    { timeout: 120_000 },
    async () => {
      // the beat first, as an operator tries it, with live mode already reporting on it
      await deskState(
        `(s.setLiveMode(false), s.setAudioSource('demo'), s.setAudioStarted(true), s.setLiveDwellSec(5))`,
      );
      const track = join(program.home, 'batida.wav');
      writeFileSync(track, kickTrack(24));
      // the panel's own file input and source button, as the operator's choice leaves them
      const { root } = await desk.send('DOM.getDocument');
      const { nodeId } = await desk.send('DOM.querySelector', {
        nodeId: root.nodeId,
        selector: 'input[aria-label="Arquivo de música"]',
      });
      await desk.send('DOM.setFileInputFiles', { nodeId, files: [track] });
      await desk.evaluate(() =>
        [...document.querySelectorAll('button')].find((b) => b.textContent === 'Trilha')!.click(),
      );
      await waitFor(
        () => deskState<boolean>(`s.audioSource === 'file' && s.audioPlaying && !s.demoActive`),
        15_000,
        'the track playing',
      );
      await deskState(`(s.setPreset('fractal'), s.setLiveMode(true))`);
      const started = Date.now();
      const after = await waitFor(
        async () => {
          const p = await deskState<string>('s.preset');
          return p !== 'fractal' ? p : undefined;
        },
        45_000,
        'an effect change by live mode on the track',
      );
      expect(Date.now() - started).toBeGreaterThanOrEqual(5000);
      expect(LIVE_EFFECTS).toContain(after);
      const status = await deskState<any>('s.liveStatus');
      expect(status).toMatchObject({ preset: after });
      expect(status.energy).toBeGreaterThan(0.02);
      // the track ends and the status says so: it follows the track rather than keeping the last reading
      const silent = await waitFor(
        () => deskState<any>(`s.liveStatus && s.liveStatus.aguardando ? s.liveStatus : undefined`),
        40_000,
        'the status to follow the track into silence',
      );
      expect(silent).toMatchObject({ aguardando: 'silêncio', bpm: 0 });
      expect(await deskState<boolean>('s.audioPlaying')).toBe(false);
    },
  );

  it('corners set on the desk map the projected picture', { timeout: 120_000 }, async () => {
    const corners = { tl: [0.14, 0.12], tr: [0.9, 0.04], bl: [0.05, 0.9], br: [0.96, 0.8] };
    await deskState(
      `(s.setLiveMode(false), s.setPreset('fractal'), s.setParams({ speed: 0.2 }), s.setKeystone(${JSON.stringify(corners)}), s.setKeystoneEnabled(true))`,
    );
    await waitFor(
      async () =>
        (await stateOf<boolean>(
          stage,
          `s.keystoneEnabled && JSON.stringify(s.keystone) === ${JSON.stringify(JSON.stringify(corners))}`,
        )) || undefined,
      30_000,
      'the corners in the projection window',
    );
    await hidePicture(stage, '', false);
    // the projection window's own canvas: black outside the quad, the picture inside
    const probe = await waitFor(
      () =>
        stage.evaluate(async () => {
          await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
          const c = document.querySelector('canvas[data-testid="visual-canvas"]') as HTMLCanvasElement;
          if (c.clientWidth < 100) return undefined;
          const o = document.createElement('canvas');
          o.width = c.width;
          o.height = c.height;
          const g = o.getContext('2d')!;
          g.drawImage(c, 0, 0);
          const at = (x: number, y: number) =>
            Array.from(g.getImageData(Math.floor(x * c.width), Math.floor(y * c.height), 1, 1).data.slice(0, 3));
          const centre = at(0.5, 0.5);
          return centre.some((v) => v > 0)
            ? { corner: at(0.04, 0.04), bottomRight: at(0.99, 0.97), centre }
            : undefined;
        }),
      30_000,
      'a mapped frame in the projection window',
    );
    expect(probe.corner).toEqual([0, 0, 0]);
    expect(probe.bottomRight).toEqual([0, 0, 0]);
    // the handles stay on the desk
    expect(await stage.evaluate(() => document.querySelectorAll('[data-testid="keystone-overlay"]').length)).toBe(0);
    // PRISMOTRON_DOCS=1 keeps the picture for the README (docs/projecao-mapeada.webp is this
    // PNG through `cwebp -q 85`)
    if (process.env.PRISMOTRON_DOCS)
      writeFileSync(resolve(__dirname, '../../docs/projecao-mapeada.png'), await stage.screenshot());
  });
});
