// Track analysis: tempo accuracy beside aubio's on generated tracks, the analysis time of a
// 4-minute track with the desk's frame times during it, and the desk's frame times with the
// audio panel (and its waterfall) open and closed.
//   ours       extractFeatures in headless Chromium: decode, then the worker's onset tempo
//   waveform   the same segment's tempo by correlating the low-passed waveform itself (the
//              earlier method), computed here from the same samples
//   peer       `aubio tempo FILE` (aubio-tools) on the same file, in the same run
// Strict: within 2 % of the true tempo. Octave: also counting half and double.
// Usage: vite-node bench/trackanalysis/tempo.ts [desk]   (desk: only the desk's figures)
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { launchChromium, startSite, FAKE_MEDIA_FLAGS } from '../../tests/support/browser';
import { tempoOfWaveform } from '../../web/visual/audio/analysis/trackFeatures';
import { RATES, TRACKS, wavBytes } from './tracks';

const DESK_ONLY = process.argv.includes('desk');
const dir = mkdtempSync(join(tmpdir(), 'tempo-bench-'));

function aubio(file: string): number | null {
  const r = spawnSync('aubio', ['tempo', file], { encoding: 'utf8' });
  const m = /([\d.]+) bpm/.exec(r.stdout + r.stderr);
  return m ? Number(m[1]) : null;
}

const strict = (got: number | null, truth: number) => got !== null && Math.abs(got - truth) <= 0.02 * truth;
const octave = (got: number | null, truth: number) => [truth, truth / 2, truth * 2].some((t) => strict(got, t));

// Passed as text so that the runner leaves the page's own import alone.
const ANALYSE = `(async (b64) => {
  const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
  const url = URL.createObjectURL(new Blob([bytes], { type: 'audio/wav' }));
  const mod = await import('/visual/audio/analysis/extractFeatures.ts');
  const t0 = performance.now();
  const f = await mod.extractFeatures(url);
  const ms = performance.now() - t0;
  URL.revokeObjectURL(url);
  return { bpm: f.bpm, ms };
})`;

async function ourFeatures(page: Page, file: string): Promise<{ bpm: number; ms: number }> {
  const b64 = readFileSync(file).toString('base64');
  return page.evaluate(`${ANALYSE}(${JSON.stringify(b64)})`);
}

// Frame intervals of the page over `ms`, while `during` runs (if given).
async function frames(page: Page, ms: number, during?: string) {
  return page.evaluate(
    async ([ms, during]) => {
      const gaps: number[] = [];
      let last = performance.now();
      let on = true;
      const step = (t: number) => {
        gaps.push(t - last);
        last = t;
        if (on) requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
      const t0 = performance.now();
      const work = during ? (0, eval)(during) : null;
      await new Promise((r) => setTimeout(r, ms as number));
      const workMs = work ? (await work, performance.now() - t0) : 0;
      on = false;
      gaps.sort((a, b) => a - b);
      return {
        n: gaps.length,
        p50: gaps[gaps.length >> 1],
        max: gaps[gaps.length - 1],
        over100: gaps.filter((g) => g > 100).length,
        workMs,
      };
    },
    [ms, during ?? null] as const,
  );
}

async function main() {
  const rows: Row[] = [];
  const site = await startSite();
  const browser = await launchChromium(FAKE_MEDIA_FLAGS);
  try {
    const page = await browser.newPage();
    await page.goto(site.url + 'visual/audio/tests/audio-harness.html');
    await page.waitForFunction(() => (window as any).harnessReady === true);
    for (const t of DESK_ONLY ? [] : TRACKS)
      for (const rate of RATES) {
        const samples = t.render(t.seconds, rate);
        const file = join(dir, `${t.name}-${rate}.wav`);
        writeFileSync(file, wavBytes(samples, rate));
        const L = Math.floor(samples.length / 8);
        const ours = await ourFeatures(page, file);
        rows.push({
          name: t.name,
          rate,
          truth: t.bpm,
          kind: t.kind,
          ours: ours.bpm,
          wave: tempoOfWaveform(samples.subarray(4 * L, 5 * L), rate),
          peer: aubio(file),
        });
      }
    if (!DESK_ONLY) printTempo(rows);
    await deskFigures(browser, site.url);
  } finally {
    await browser.close();
    await site.close();
    rmSync(dir, { recursive: true, force: true });
  }
}

type Row = {
  name: string;
  rate: number;
  truth: number | null;
  kind: string;
  ours: number;
  wave: number;
  peer: number | null;
};

function printTempo(rows: Row[]) {
  console.log('tempo (BPM); true "-" = no tempo to find (ours reports 120, the no-evidence value)');
  console.log('track                         rate   true   ours  waveform  aubio');
  for (const r of rows)
    console.log(
      `${r.name.padEnd(28)} ${String(r.rate).padStart(6)} ${String(r.truth ?? '-').padStart(6)} ${String(r.ours).padStart(6)} ${String(r.wave).padStart(9)} ${(r.peer === null ? 'none' : r.peer.toFixed(2)).padStart(6)}`,
    );
  const scored = rows.filter((r) => r.truth !== null);
  const score = (pick: (r: (typeof rows)[0]) => number | null, rule: typeof strict, set = scored) =>
    `${set.filter((r) => rule(pick(r), r.truth!)).length}/${set.length}`;
  const kicks = scored.filter((r) => r.kind === 'kick');
  console.log(
    `strict ±2 %:        ours ${score((r) => r.ours, strict)}   waveform ${score((r) => r.wave, strict)}   aubio ${score((r) => r.peer, strict)}`,
  );
  console.log(
    `allowing octaves:   ours ${score((r) => r.ours, octave)}   waveform ${score((r) => r.wave, octave)}   aubio ${score((r) => r.peer, octave)}`,
  );
  console.log(
    `octave errors on kick tracks: ours ${kicks.filter((r) => !strict(r.ours, r.truth!) && octave(r.ours, r.truth!)).length}   aubio ${kicks.filter((r) => !strict(r.peer, r.truth!) && octave(r.peer, r.truth!)).length}`,
  );
  const silent = rows.filter((r) => r.truth === null);
  console.log(
    `no-tempo tracks (silence, 1.5 s): ours ${silent.map((r) => r.ours).join(' ')}   waveform ${silent.map((r) => r.wave).join(' ')}`,
  );
}

async function deskFigures(browser: Browser, url: string) {
  // A 4-minute track analysed inside the desk, and the desk's frames meanwhile.
  const long = TRACKS.find((t) => t.name === 'bateria-100')!;
  const fourMin = join(dir, 'quatro-minutos.wav');
  writeFileSync(fourMin, wavBytes(long.render(240, 48000), 48000));
  const desk = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await desk.goto(url + 'app.html');
  await desk.waitForFunction(
    () => !!(window as any).__prismotron && !!document.querySelector('[data-painel="audio"]'),
    null,
    { polling: 100, timeout: 90_000 },
  );
  await desk.evaluate(() => (window as any).__prismotron.getState().setRenderRes('auto'));
  // The preview's renderer is stopped: on this machine's software WebGL it alone takes most of
  // a second per frame, which would hide what the analysis and the waterfall cost.
  await desk.evaluate(`import('/visual/engineHolder.ts').then((m) => m.engineHolder.current.stop())`);
  const b64 = readFileSync(fourMin).toString('base64');
  await desk.evaluate((b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    (window as any).__trackUrl = URL.createObjectURL(new Blob([bytes], { type: 'audio/wav' }));
  }, b64);
  const idle = await frames(desk, 4000);
  const busy = await frames(
    desk,
    500,
    `import('/visual/audio/analysis/extractFeatures.ts').then((m) => m.extractFeatures(window.__trackUrl))`,
  );
  console.log('\n4-minute track (48 kHz WAV) analysed in the desk page:');
  console.log(`  analysis time ${busy.workMs.toFixed(0)} ms`);
  console.log(
    `  desk frames without analysis: median ${idle.p50.toFixed(1)} ms, max ${idle.max.toFixed(1)} ms, over 100 ms: ${idle.over100} of ${idle.n}`,
  );
  console.log(
    `  desk frames during analysis:  median ${busy.p50.toFixed(1)} ms, max ${busy.max.toFixed(1)} ms, over 100 ms: ${busy.over100} of ${busy.n}`,
  );

  // The waterfall's cost: audio running (demo beat), the audio panel open, then closed.
  await desk.evaluate(() => {
    const s = (window as any).__prismotron.getState();
    s.setAudioSource('demo');
    s.setAudioStarted(true);
  });
  const open = await frames(desk, 4000);
  await desk.evaluate(() => ((document.querySelector('[data-painel="audio"]') as HTMLDetailsElement).open = false));
  const closed = await frames(desk, 4000);
  console.log('\ndesk frames with audio running (demo beat):');
  console.log(
    `  audio panel open (waterfall drawing): median ${open.p50.toFixed(1)} ms, max ${open.max.toFixed(1)} ms`,
  );
  console.log(
    `  audio panel closed:                   median ${closed.p50.toFixed(1)} ms, max ${closed.max.toFixed(1)} ms`,
  );
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
