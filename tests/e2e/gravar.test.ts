// Recording in the real program with a tone playing on the test sound server, heard by the
// desk's microphone source (the web engine lists no monitor sources, so the test sink's monitor
// is offered to it as a remapped source, made the default input for this file): the take lands in Downloads as a WebM that ffprobe and ffmpeg read
// with its length, a video and an audio stream, and the tone's frequency on top of the sound.
import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Program, waitFor, x11Windows, type CdpPage } from '../support/programa';

const run = promisify(execFile);
const TONE_HZ = 1000;

let program: Program;
let desk: CdpPage;
let tone: ChildProcess;
let remap = '';
let defaultSource = '';
const pactl = async (...args: string[]) => (await run('pactl', args)).stdout.trim();

const takes = (d: CdpPage) => d.evaluate(() => (window as any).__prismotron.getState().recordings as any[]);
const recording = (d: CdpPage) => d.evaluate(() => (window as any).__prismotron.getState().recording as boolean);

async function press(name: string): Promise<void> {
  const ok = await desk.evaluate((n) => {
    const b = [...document.querySelectorAll('[data-painel="gravar"] button')].find(
      (x) => x.textContent === n || x.getAttribute('aria-label') === n,
    ) as HTMLButtonElement | undefined;
    b?.click();
    return !!b;
  }, name);
  if (!ok) throw new Error(`no button ${name}`);
}

/** Records a take of `ms` on the desk's clock and answers it once it is listed. */
async function takeOf(ms: number): Promise<any> {
  const before = (await takes(desk)).length;
  await press('Gravar performance');
  await waitFor(
    () => desk.evaluate((t) => (window as any).__prismotron.getState().recordElapsed >= t, ms),
    20_000,
    'a take under way',
  );
  await press('Parar gravação');
  const [take] = await waitFor(
    async () => ((await takes(desk)).length > before ? takes(desk) : undefined),
    60_000,
    'the take listed',
  );
  return take;
}

async function probe(file: string) {
  const { stdout } = await run('ffprobe', [
    '-v',
    'error',
    '-show_entries',
    'format=duration:stream=codec_type,codec_name',
    '-of',
    'json',
    file,
  ]);
  const info = JSON.parse(stdout);
  const packets = await run('ffprobe', ['-v', 'error', '-show_entries', 'packet=pts_time', '-of', 'csv=p=0', file], {
    maxBuffer: 1 << 24,
  });
  const lastPacket = Math.max(
    ...packets.stdout
      .split('\n')
      .filter(Boolean)
      .map((l) => Number(l.split(',')[0])),
  );
  return {
    duration: Number(info.format.duration),
    lastPacket,
    streams: info.streams.map((s: any) => `${s.codec_type}:${s.codec_name}`).sort(),
  };
}

/**
 * Decodes every frame; ffmpeg's error lines, empty for a clean file. The null muxer's notes on
 * repeated millisecond timestamps are left out: the canvas capture can hand two frames within one
 * millisecond, which says nothing about the file.
 */
async function decodeErrors(file: string): Promise<string> {
  const { stderr } = await run('ffmpeg', ['-v', 'error', '-i', file, '-f', 'null', '-'], { maxBuffer: 1 << 24 });
  return stderr
    .split('\n')
    .filter((l) => l.trim() && !/non monotonically increasing dts to muxer|Last message repeated/.test(l))
    .join('\n');
}

/** The sound's strength at `hz` (Goertzel over the decoded mono track). */
async function strengths(file: string, freqs: number[]): Promise<number[]> {
  const { stdout } = await run(
    'ffmpeg',
    ['-v', 'error', '-i', file, '-vn', '-ac', '1', '-ar', '48000', '-f', 's16le', '-'],
    { encoding: 'buffer', maxBuffer: 1 << 26 },
  );
  const n = Math.floor(stdout.length / 2);
  return freqs.map((hz) => {
    const k = 2 * Math.cos((2 * Math.PI * hz) / 48000);
    let s1 = 0;
    let s2 = 0;
    for (let i = 0; i < n; i++) {
      const s0 = stdout.readInt16LE(i * 2) / 32768 + k * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    return Math.sqrt(s1 * s1 + s2 * s2 - k * s1 * s2) / n;
  });
}

beforeAll(async () => {
  if (!process.env.PULSE_SERVER) throw new Error('no PULSE_SERVER: run inside scripts/test-env.sh');
  const wav = join(mkdtempSync(join(tmpdir(), 'prismotron-tom-')), 'tom.wav');
  await run('sox', ['-n', '-r', '48000', '-c', '1', wav, 'synth', '120', 'sine', String(TONE_HZ), 'vol', '0.8']);
  defaultSource = (await pactl('info')).match(/^Default Source: (.*)$/m)?.[1] ?? '';
  remap = await pactl(
    'load-module',
    'module-remap-source',
    'master=teste.monitor',
    'source_name=escuta_gravar',
    'source_properties=device.description=Escuta',
  );
  await pactl('set-default-source', 'escuta_gravar');
  tone = spawn('paplay', [wav], { stdio: 'ignore' });
  program = await Program.start();
  desk = await program.page('/app.html');
  await waitFor(() => desk.evaluate(() => !!(window as any).__prismotron), 30_000, 'the desk store');
  await desk.evaluate(() => {
    const s = (window as any).__prismotron.getState();
    s.setRenderRes('auto');
    s.setAudioSource('mic');
    s.setAudioStarted(true);
  });
  // the microphone hears the tone, not the beat standing in for it
  await waitFor(
    () =>
      desk.evaluate(() => {
        const s = (window as any).__prismotron.getState();
        return !s.demoActive && s.audioLevels.volume > 0.05;
      }),
    20_000,
    'the tone in the levels',
  );
});
afterAll(async () => {
  tone?.kill('SIGTERM');
  await program?.close();
  if (defaultSource) await pactl('set-default-source', defaultSource);
  if (remap) await pactl('unload-module', remap);
});

describe('recording in the program', { timeout: 180_000 }, () => {
  it('a 10 s take is a seekable WebM of 10 s with picture and sound at the tone', async () => {
    // the take is timed inside the page, so its length does not depend on this side's polling
    const timed = desk.evaluate(async () => {
      const button = () => document.querySelector('[data-painel="gravar"] .gravar-botao') as HTMLButtonElement;
      button().click();
      button().click(); // a second quick press starts nothing more, nor stops the take
      await new Promise((r) => setTimeout(r, 10_000));
      const chip = document.querySelector('.rec-chip')?.textContent;
      button().click();
      return chip;
    });
    await waitFor(() => recording(desk), 5000, 'the take to start');
    expect(
      await desk.evaluate(() => document.querySelector('[data-painel="gravar"] .gravar-rec')?.textContent),
    ).toMatch(/^REC 00:0\dWebM · 60fps$/);
    expect(await timed).toBe('● REC');
    const stopped = Date.now();
    const [take] = await waitFor(
      async () => ((await takes(desk)).length === 1 ? takes(desk) : undefined),
      30_000,
      'the take in the list',
    );
    const listedAfter = (Date.now() - stopped) / 1000;
    expect(take.path).toBe(join(program.home, 'Downloads', `${take.name}.webm`));
    expect(Math.abs(take.duration - 10_000)).toBeLessThan(300);

    const info = await probe(take.path);
    expect(info.streams).toEqual(['audio:opus', expect.stringMatching(/^video:vp[89]$/)]);
    // the header's length is the content's; the content is the take's 10 s, and on a loaded
    // machine what its recorder lagged behind: it is stopped once it has caught up with the stop
    // press, so the file runs on by that wait, which ends before the take is listed
    expect(Math.abs(info.duration - info.lastPacket)).toBeLessThan(0.1);
    expect(info.duration).toBeGreaterThan(9.5);
    expect(info.duration).toBeLessThan(10.5 + listedAfter);
    expect(await decodeErrors(take.path)).toBe('');
    const [at, ...others] = await strengths(take.path, [TONE_HZ, 250, 500, 2000, 3000]);
    expect(at).toBeGreaterThan(0.01);
    for (const o of others) expect(at).toBeGreaterThan(10 * o);
    expect(readdirSync(join(program.home, 'Downloads')).filter((f) => f.endsWith('.part'))).toEqual([]);
  });

  it('stop then start at once gives two playable takes; discarding one removes its file', async () => {
    await press('Gravar performance');
    await waitFor(
      () => desk.evaluate(() => (window as any).__prismotron.getState().recordElapsed >= 2000),
      20_000,
      'a first take',
    );
    // stop and start again before the first recorder delivers its end (a later task): only
    // React's own microtask runs in between, to show the start button
    const between = await desk.evaluate(async () => {
      const button = () => document.querySelector('[data-painel="gravar"] .gravar-botao') as HTMLButtonElement;
      const listed = () => (window as any).__prismotron.getState().recordings.length;
      const before = listed();
      button().click();
      for (let i = 0; i < 5; i++) await Promise.resolve();
      const label = button().textContent;
      button().click();
      return [label, listed() - before];
    });
    expect(between).toEqual(['Gravar performance', 0]);
    expect(await recording(desk)).toBe(true);
    await waitFor(
      () => desk.evaluate(() => (window as any).__prismotron.getState().recordElapsed >= 2000),
      20_000,
      'a second take',
    );
    await press('Parar gravação');
    const list = await waitFor(
      async () => ((await takes(desk)).length === 3 ? takes(desk) : undefined),
      30_000,
      'both takes listed',
    );
    const [second, first] = list;
    expect(second.path).not.toBe(first.path);
    for (const t of [first, second]) {
      const info = await probe(t.path);
      expect(info.streams).toHaveLength(2);
      // on a loaded machine the recorder runs behind the picture: the take waits up to 1.5 s
      // after the stop for it to catch up, so a short take may end a little late
      expect(info.duration).toBeGreaterThan(1);
      expect(info.duration).toBeLessThan(t.duration / 1000 + 2);
      expect(await decodeErrors(t.path)).toBe('');
    }

    await press(`Descartar ${second.name}`);
    await press(`Descartar ${second.name} — clique de novo para confirmar`);
    await waitFor(async () => ((await takes(desk)).length === 2 ? true : undefined), 5000, 'the take to go');
    await waitFor(() => !existsSync(second.path), 5000, 'its file to go');
    expect(existsSync(first.path)).toBe(true);
  });

  it('a take at 2160 lines keeps its last seconds though the encoder runs seconds behind the picture', async () => {
    // software encoding of 4K frames lags the picture by seconds, most at the first frames:
    // stopping the recorder then would drop what it still holds
    await desk.evaluate(() => (window as any).__prismotron.getState().setRenderRes('2160'));
    try {
      const take = await takeOf(2000);
      const info = await probe(take.path);
      expect(info.streams).toHaveLength(2);
      expect(info.duration).toBeGreaterThan(take.duration / 1000 - 0.5);
      expect(Math.abs(info.duration - info.lastPacket)).toBeLessThan(0.1);
      expect(await decodeErrors(take.path)).toBe('');
    } finally {
      await desk.evaluate(() => (window as any).__prismotron.getState().setRenderRes('auto'));
    }
  });

  it('a recorder whose first output comes seconds after the stop still gives the whole take', async () => {
    // A 4K take on a loaded machine: the encoder's first frame can come later than the stop plus
    // the idle limit. The page's recorder here holds back what it delivers for its first 9 s, and
    // drops what it still holds when stopped, as the real one drops frames it has not encoded.
    await desk.evaluate((holdMs) => {
      const Real = window.MediaRecorder;
      (window as any).__realMediaRecorder = Real;
      class SlowToStart extends Real {
        private readonly from = performance.now();
        private held: BlobEvent[] = [];
        private timer: ReturnType<typeof setTimeout> | undefined;
        set ondataavailable(deliver: ((e: BlobEvent) => void) | null) {
          // delivered in their order, all at once when the hold ends
          const flush = () => this.held.splice(0).forEach((e) => deliver?.call(this, e));
          super.ondataavailable = (e: BlobEvent) => {
            const wait = this.from + holdMs - performance.now();
            if (wait <= 0) {
              flush();
              deliver?.call(this, e);
              return;
            }
            this.held.push(e);
            this.timer ??= setTimeout(flush, wait);
          };
        }
        get ondataavailable() {
          return super.ondataavailable;
        }
        stop() {
          clearTimeout(this.timer);
          this.held = [];
          super.stop();
        }
      }
      (window as any).MediaRecorder = SlowToStart;
    }, 9000);
    try {
      const take = await takeOf(2000);
      const info = await probe(take.path);
      expect(info.streams).toHaveLength(2);
      expect(info.duration).toBeGreaterThan(take.duration / 1000 - 0.5);
      expect(await decodeErrors(take.path)).toBe('');
    } finally {
      await desk.evaluate(() => {
        window.MediaRecorder = (window as any).__realMediaRecorder;
      });
    }
  });

  // Last: leaving ends the program.
  it('asks before the desk closes during a take: staying goes on recording, leaving keeps what was recorded', async () => {
    await press('Gravar performance');
    await waitFor(
      () => desk.evaluate(() => (window as any).__prismotron.getState().recordElapsed >= 3000),
      20_000,
      'a take under way',
    );
    const deskWindow = (await x11Windows()).find((w) => w.name === 'PRISMOTRON')!;
    // the window manager's close, as the title bar's button sends it
    const closeAndAsk = async () => {
      await run('wmctrl', ['-i', '-c', deskWindow.id]);
      return waitFor(
        async () => (await x11Windows()).find((w) => w.id !== deskWindow.id),
        15_000,
        'the question before closing',
      );
    };

    let question = await closeAndAsk();
    expect(question.name).toMatch(/Confirm/);
    expect((await x11Windows()).map((w) => w.id)).toContain(deskWindow.id);
    await run('wmctrl', ['-i', '-c', question.id]); // answered "no": the desk stays
    await waitFor(async () => ((await x11Windows()).length === 1 ? true : undefined), 10_000, 'the question to go');
    expect(await recording(desk)).toBe(true);
    const elapsed = await desk.evaluate(() => (window as any).__prismotron.getState().recordElapsed as number);
    await waitFor(
      () => desk.evaluate((t) => (window as any).__prismotron.getState().recordElapsed > t + 1000, elapsed),
      10_000,
      'the take going on',
    );
    const recordedSeconds =
      (await desk.evaluate(() => (window as any).__prismotron.getState().recordElapsed as number)) / 1000;

    const downloads = join(program.home, 'Downloads');
    const before = new Set(readdirSync(downloads));
    question = await closeAndAsk();
    await run('wmctrl', ['-i', '-a', question.id]);
    await run('python3', [join(__dirname, '../support/tecla_x11.py'), 'Return']); // answered "yes"
    await waitFor(async () => ((await x11Windows()).length === 0 ? true : undefined), 15_000, 'the desk to close');
    // the program ends with the desk; what the take wrote stays in Downloads under a take's name
    const line = await program.waitForLine('stderr', /^\[gravar\] gravação interrompida guardada em /, 20_000);
    const added = readdirSync(downloads).filter((f) => !before.has(f));
    expect(added).toEqual([expect.stringMatching(/^Gravação \d\d:\d\d:\d\d\.webm$/)]);
    expect(line.endsWith(join(downloads, added[0]))).toBe(true);
    expect(readdirSync(downloads).filter((f) => f.endsWith('.part'))).toEqual([]);
    const info = await probe(join(downloads, added[0]));
    expect(info.streams).toEqual(['audio:opus', expect.stringMatching(/^video:vp[89]$/)]);
    // slices reach the disk behind the take (seconds behind on a loaded machine): the file must
    // hold seconds of picture, not a stub, and never more than was recorded
    expect(info.lastPacket).toBeGreaterThan(2);
    expect(info.lastPacket).toBeLessThan(recordedSeconds + 2);
  });
});
