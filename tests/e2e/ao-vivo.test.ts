// Live mode in the real program under Xvfb: with the demonstration beat the desk's director
// changes the effect by itself once the dwell allows it.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Program, waitFor, type CdpPage } from '../support/programa';

let program: Program;
let desk: CdpPage;

const deskState = <T>(fn: string): Promise<T> => desk.evaluate<T>(`(() => { const s = window.__prismotron.getState(); return ${fn}; })()`);

// The nine effects the director can choose.
const LIVE_EFFECTS = ['cyber-tunnel', 'solar-eclipse', 'acid-tunnel', 'particles', 'plasma-storm', 'liquid-3d', 'laser-grid', 'kaleidoscope', 'waves'];

beforeAll(async () => {
  program = await Program.start();
  desk = await program.page('/app.html');
  // The director samples the audio frames, which run on the page's animation frames; a WebGL
  // canvas in the window costs software GL most of them on a loaded machine, so the preview is
  // hidden (the renderer keeps running, at its 16 × 9 fallback size).
  await desk.evaluate(() => {
    const style = document.createElement('style');
    style.textContent = '.previa-caixa { display: none !important; }';
    document.head.appendChild(style);
  });
});
afterAll(async () => {
  await program?.close();
});

describe('live mode in the program', () => {
  it('with the demo beat, live mode on and a 5 s dwell the effect changes by itself', { timeout: 120_000 }, async () => {
    await deskState(`(s.setRenderRes('auto'), s.setAudioSource('demo'), s.setAudioStarted(true), s.setLiveDwellSec(5))`);
    await waitFor(() => deskState<boolean>('s.audioLevels.volume > 0'), 15_000, 'the demo beat’s levels');
    const before = await deskState<string>('s.preset');
    await deskState('s.setLiveMode(true)');
    const started = Date.now();
    // 9 s at display rate (80 samples, then two decisions 3 s apart, the dwell long past); at
    // 13 frames a second, as on a loaded test machine, 12 s. The decision timing itself is
    // checked on a simulated clock.
    const after = await waitFor(async () => {
      const p = await deskState<string>('s.preset');
      return p !== before ? p : undefined;
    }, 30_000, 'an effect change by live mode');
    expect(Date.now() - started).toBeGreaterThanOrEqual(5000);
    expect(LIVE_EFFECTS).toContain(after);
    const status = await deskState<any>('s.liveStatus');
    expect(status).toMatchObject({ preset: after });
    expect(status.energy).toBeGreaterThan(0.02);
  });
});
