// See run.sh. Prints, for each render height: the desk's frame rate without recording, its rate
// while recording, the rate written into the take (ffprobe's frame count / duration) and the time
// from the stop press to the take in the list; then the program's memory sampled through one long
// take, in all and per process (see memory.ts), beside the take's size on disk.
import { execFile, spawn } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { Program, waitFor, type CdpPage } from '../../tests/support/programa';
import { label, mib, own, programMemory, totalOwn, totalPss, totalRss, type ProcessMemory } from './memory';

const run = promisify(execFile);
const SECONDS = Number(process.argv[2] ?? 20);
const MINUTES = Number(process.argv[3] ?? 10);

const fps = (desk: CdpPage, ms: number) =>
  desk.evaluate(async (t) => {
    let n = 0;
    const start = performance.now();
    await new Promise<void>((done) => {
      const step = () => {
        n++;
        if (performance.now() - start < t) requestAnimationFrame(step);
        else done();
      };
      requestAnimationFrame(step);
    });
    return (n * 1000) / (performance.now() - start);
  }, ms);

const press = (desk: CdpPage) =>
  desk.evaluate(() => (document.querySelector('[data-painel="gravar"] .gravar-botao') as HTMLButtonElement).click());
const takes = (desk: CdpPage) => desk.evaluate(() => (window as any).__prismotron.getState().recordings as any[]);

async function recordedFps(file: string): Promise<[number, number]> {
  const { stdout } = await run('ffprobe', [
    '-v',
    'error',
    '-select_streams',
    'v:0',
    '-count_packets',
    '-show_entries',
    'stream=nb_read_packets:format=duration',
    '-of',
    'json',
    file,
  ]);
  const j = JSON.parse(stdout);
  const frames = Number(j.streams[0].nb_read_packets);
  const duration = Number(j.format.duration);
  return [frames / duration, duration];
}

interface Sample {
  at: number; // s since the take started
  processes: ProcessMemory[];
  js: number; // MiB used by the desk's JS heap
}

/** The program's own memory (see memory.ts) in all and per process, largest first. */
function describe(ps: ProcessMemory[]): string {
  const each = [...ps]
    .sort((a, b) => own(b) - own(a))
    .filter((p) => own(p) >= 10 * 1024)
    .map((p) => `${label(p, ps)} ${mib(own(p)).toFixed(0)}`);
  return `${totalOwn(ps).toFixed(0)} MiB (${each.join(', ')}); proportional ${totalPss(ps).toFixed(0)}`;
}

function report(base: ProcessMemory[], samples: Sample[], takeBytes: number): void {
  const first = samples[0];
  const last = samples[samples.length - 1];
  const mine = samples.map((s) => totalOwn(s.processes));
  const pss = samples.map((s) => totalPss(s.processes));
  const rss = samples.map((s) => totalRss(s.processes));
  const growth = (xs: number[]) =>
    `first sample ${xs[0].toFixed(0)} → last ${xs[xs.length - 1].toFixed(0)} MiB (growth ${(xs[xs.length - 1] - xs[0]).toFixed(0)} MiB); min ${Math.min(...xs).toFixed(0)} max ${Math.max(...xs).toFixed(0)}`;
  console.log(
    `long take at 1080: ${MINUTES} min, ${(takeBytes / 1048576).toFixed(1)} MiB on disk (an in-memory take would hold this)`,
  );
  console.log(
    `program's own memory (heap, anonymous, shared memory; before ${totalOwn(base).toFixed(0)} MiB): ${growth(mine)}`,
  );
  console.log(`proportional (moves with other programs mapping the same libraries): ${growth(pss)}`);
  console.log(`resident summed over processes (shared pages counted in each): ${growth(rss)}`);
  // where it is: each process from the first sample to the last, and what kind of pages
  console.log(
    'process (own MiB) | before | first sample | last | min..max during | last: C heap / anonymous / shared; files',
  );
  for (const p of last.processes) {
    const course = samples.map((s) => own(s.processes.find((q) => q.pid === p.pid) ?? p));
    const was = (ps: ProcessMemory[]) => {
      const q = ps.find((x) => x.pid === p.pid);
      return q ? mib(own(q)).toFixed(0) : '-';
    };
    console.log(
      `${label(p, last.processes).padEnd(17)} | ${was(base).padStart(6)} | ${was(first.processes).padStart(12)} | ${mib(own(p)).toFixed(0).padStart(4)} | ${mib(Math.min(...course)).toFixed(0)}..${mib(Math.max(...course)).toFixed(0)} | ${[p.heap, p.anon, p.shared].map((k) => mib(k).toFixed(0)).join(' / ')}; ${mib(p.file).toFixed(0)}`,
    );
  }
  console.log(
    `desk JS heap used: first ${first.js.toFixed(1)} → last ${last.js.toFixed(1)} MiB, max ${Math.max(...samples.map((s) => s.js)).toFixed(1)}`,
  );
  // the course of the take: a leak climbs minute after minute, a warm-up steps once and stays
  const perMinute = mine.filter((_, i) => (i + 1) % 4 === 0).map((m) => m.toFixed(0));
  console.log(`own memory at each minute of the take (MiB): ${perMinute.join(' ')}`);
  const late = mine.slice(Math.floor(mine.length / 2));
  console.log(`second half of the take: min ${Math.min(...late).toFixed(0)} max ${Math.max(...late).toFixed(0)} MiB`);
}

async function main() {
  const wav = join(mkdtempSync(join(tmpdir(), 'prismotron-tom-')), 'tom.wav');
  await run('sox', [
    '-n',
    '-r',
    '48000',
    '-c',
    '1',
    wav,
    'synth',
    String(SECONDS * 3 + MINUTES * 60 + 60),
    'sine',
    '440',
    'vol',
    '0.5',
  ]);
  const tone = spawn('paplay', [wav], { stdio: 'ignore' });
  const program = await Program.start();
  const pid = (program as any).child.pid as number;
  try {
    const desk = await program.page('/app.html');
    await waitFor(() => desk.evaluate(() => !!(window as any).__prismotron), 30_000, 'the desk');
    await desk.evaluate(() => {
      const s = (window as any).__prismotron.getState();
      s.setAudioSource('mic');
      s.setAudioStarted(true);
    });
    console.log(`machine: ${cpus().length} cores, load ${loadavg()[0].toFixed(1)}; takes of ${SECONDS} s`);
    console.log('render | desk fps idle | desk fps recording | fps in the take | take length s | stop → listed ms');
    for (const res of SECONDS > 0 ? ['1080', 'auto'] : []) {
      await desk.evaluate((r) => (window as any).__prismotron.getState().setRenderRes(r), res);
      const idle = await fps(desk, 5000);
      const before = (await takes(desk)).length;
      await press(desk);
      const during = await fps(desk, SECONDS * 1000);
      const stopAt = Date.now();
      await press(desk);
      const list = await waitFor(
        async () => ((await takes(desk)).length > before ? takes(desk) : undefined),
        60_000,
        'the take',
      );
      const listedMs = Date.now() - stopAt;
      const [written, length] = await recordedFps(list[0].path);
      console.log(
        `${res.padEnd(6)} | ${idle.toFixed(1).padStart(13)} | ${during.toFixed(1).padStart(18)} | ${written.toFixed(1).padStart(15)} | ${length.toFixed(2).padStart(13)} | ${String(listedMs).padStart(16)}`,
      );
    }

    await desk.evaluate(() => (window as any).__prismotron.getState().setRenderRes('1080'));
    await new Promise((r) => setTimeout(r, 3000));
    const jsHeap = async () => ((await desk.send('Runtime.getHeapUsage')).usedSize as number) / 1048576;
    const base = programMemory(pid);
    console.log(`before the long take: ${describe(base)}`);
    await press(desk);
    const samples: Sample[] = [];
    const startedAt = Date.now();
    const end = startedAt + MINUTES * 60_000;
    while (Date.now() < end) {
      await new Promise((r) => setTimeout(r, 15_000));
      samples.push({ at: (Date.now() - startedAt) / 1000, processes: programMemory(pid), js: await jsHeap() });
      const s = samples[samples.length - 1];
      if (samples.length % 4 === 0)
        console.log(`  ${(s.at / 60).toFixed(1)} min: ${describe(s.processes)}; desk JS heap ${s.js.toFixed(1)} MiB`);
    }
    await press(desk);
    const [take] = await waitFor(
      async () => {
        const l = await takes(desk);
        return l.length && l[0].duration > MINUTES * 60_000 - 1000 ? l : undefined;
      },
      120_000,
      'the long take',
    );
    report(base, samples, take.size as number);
  } finally {
    tone.kill('SIGTERM');
    await program.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
