// See run.sh. Prints, for each render height: the desk's frame rate without recording, its rate
// while recording, the rate written into the take (ffprobe's frame count / duration) and the time
// from the stop press to the take in the list; then the program's memory (all its processes)
// sampled through one long take, beside the take's size on disk.
import { execFile, spawn } from 'node:child_process';
import { readFileSync, readdirSync, mkdtempSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { Program, waitFor, type CdpPage } from '../../tests/support/programa';

const run = promisify(execFile);
const SECONDS = Number(process.argv[2] ?? 20);
const MINUTES = Number(process.argv[3] ?? 10);

/** Resident memory in MiB of a process and all its descendants. */
function treeRssMiB(root: number): number {
  const children = new Map<number, number[]>();
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      children.set(ppid, [...(children.get(ppid) ?? []), Number(d)]);
    } catch {
      /* gone */
    }
  }
  let kib = 0;
  const todo = [root];
  while (todo.length) {
    const pid = todo.pop()!;
    try {
      const m = /VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
      kib += m ? Number(m[1]) : 0;
    } catch {
      /* gone */
    }
    todo.push(...(children.get(pid) ?? []));
  }
  return kib / 1024;
}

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
    for (const res of ['1080', 'auto']) {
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
    const base = treeRssMiB(pid);
    await press(desk);
    const samples: number[] = [];
    const end = Date.now() + MINUTES * 60_000;
    while (Date.now() < end) {
      await new Promise((r) => setTimeout(r, 15_000));
      samples.push(treeRssMiB(pid));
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
    const first = samples[0];
    const last = samples[samples.length - 1];
    console.log(
      `long take at 1080: ${MINUTES} min, ${(take.size / 1048576).toFixed(1)} MiB on disk (an in-memory take would hold this)`,
    );
    console.log(
      `program memory (all processes): before ${base.toFixed(0)} MiB; during min ${Math.min(...samples).toFixed(0)} max ${Math.max(...samples).toFixed(0)} MiB; first sample ${first.toFixed(0)} → last ${last.toFixed(0)} MiB (growth ${(last - first).toFixed(0)} MiB)`,
    );
    // the course of the take: a leak climbs minute after minute, a warm-up steps once and stays
    const perMinute = samples.filter((_, i) => (i + 1) % 4 === 0).map((m) => m.toFixed(0));
    console.log(`memory at each minute of the take (MiB): ${perMinute.join(' ')}`);
    const late = samples.slice(Math.floor(samples.length / 2));
    console.log(`second half of the take: min ${Math.min(...late).toFixed(0)} max ${Math.max(...late).toFixed(0)} MiB`);
  } finally {
    tone.kill('SIGTERM');
    await program.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
