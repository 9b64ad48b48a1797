// Recording in the real program with a tone playing on the test sound server, heard by the
// desk's microphone source (the web engine lists no monitor sources, so the test sink's monitor
// is offered to it as a remapped source, made the default input for this file): the take lands in Downloads as a WebM that ffprobe and ffmpeg read
// with its length, a video and an audio stream, and the tone's frequency on top of the sound.
import { execFile, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Helper } from '../support/helper';
import { Program, waitFor, x11Windows, type CdpPage } from '../support/programa';

const run = promisify(execFile);
const TONE_HZ = 1000;

let program: Program;
let desk: CdpPage;
let tone: Helper;
let remap = '';
let defaultSource = '';
const pactl = async (...args: string[]) => (await run('pactl', args)).stdout.trim();

const takes = (d: CdpPage) => d.evaluate(() => (window as any).__prismotron.getState().recordings as any[]);
const recording = (d: CdpPage) => d.evaluate(() => (window as any).__prismotron.getState().recording as boolean);

/** Clicks a button of the panel; answers the page's clock at the click, in seconds. */
async function press(name: string): Promise<number> {
  const at = await desk.evaluate((n) => {
    const b = [...document.querySelectorAll('[data-painel="gravar"] button')].find(
      (x) => x.textContent === n || x.getAttribute('aria-label') === n,
    ) as HTMLButtonElement | undefined;
    b?.click();
    return b ? performance.now() / 1000 : null;
  }, name);
  if (at === null) throw new Error(`no button ${name}`);
  return at;
}

/** Records a take of `ms` on the desk's clock; answers it once listed, and the seconds between its presses. */
async function takeOf(ms: number): Promise<{ take: any; pressed: number }> {
  const before = (await takes(desk)).length;
  const start = await press('Gravar performance');
  await waitFor(
    () => desk.evaluate((t) => (window as any).__prismotron.getState().recordElapsed >= t, ms),
    20_000,
    'a take under way',
  );
  const stop = await press('Parar gravação');
  const [take] = await waitFor(
    async () => ((await takes(desk)).length > before ? takes(desk) : undefined),
    60_000,
    'the take listed',
  );
  return { take, pressed: stop - start };
}

async function probe(file: string) {
  const { stdout } = await run('ffprobe', [
    '-v',
    'error',
    '-show_entries',
    'format=duration:stream=index,codec_type,codec_name,width,height',
    '-of',
    'json',
    file,
  ]);
  const info = JSON.parse(stdout);
  const packets = await run(
    'ffprobe',
    ['-v', 'error', '-show_entries', 'packet=stream_index,pts_time', '-of', 'csv=p=0', file],
    { maxBuffer: 1 << 24 },
  );
  const rows = packets.stdout
    .split('\n')
    .filter(Boolean)
    .map((l) => l.split(',').map(Number));
  const videoStream = info.streams.find((s: any) => s.codec_type === 'video');
  const video = videoStream?.index;
  const duration = Number(info.format.duration);
  const frames = rows.filter(([stream]) => stream === video).length;
  return {
    duration,
    lastPacket: Math.max(...rows.map(([, pts]) => pts)),
    // frames a second of the picture as recorded
    rate: frames / duration,
    size: `${videoStream?.width}x${videoStream?.height}`,
    streams: info.streams.map((s: any) => `${s.codec_type}:${s.codec_name}`).sort(),
  };
}

/**
 * A take ends at its stop press: its length, in the header and in its content, is the time
 * between its presses within 0.1 s or one frame at the rate it was recorded at, whichever is more.
 */
function expectCutAtPress(info: Awaited<ReturnType<typeof probe>>, pressed: number): void {
  const bound = Math.max(0.1, 1 / info.rate);
  expect(Math.abs(info.duration - pressed), `file ${info.duration} s, pressed ${pressed} s`).toBeLessThanOrEqual(bound);
  expect(Math.abs(info.duration - info.lastPacket), `last packet ${info.lastPacket} s`).toBeLessThanOrEqual(bound);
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
  tone = new Helper('the tone player', spawn('paplay', [wav], { stdio: ['ignore', 'ignore', 'pipe'] }));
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
    async () => {
      tone.alive('the tone reached the levels');
      return desk.evaluate(() => {
        const s = (window as any).__prismotron.getState();
        return !s.demoActive && s.audioLevels.volume > 0.05;
      });
    },
    20_000,
    'the tone in the levels',
  );
});
afterAll(async () => {
  tone?.child.kill('SIGTERM');
  await program?.close();
  if (defaultSource) await pactl('set-default-source', defaultSource);
  if (remap) await pactl('unload-module', remap);
});

describe('recording in the program', { timeout: 180_000 }, () => {
  it('a 10 s take is a seekable WebM of 10 s with picture and sound at the tone', async () => {
    tone.alive('the take with the tone');
    // the take is timed inside the page, so its length does not depend on this side's polling
    const timed = desk.evaluate(async () => {
      const button = () => document.querySelector('[data-painel="gravar"] .gravar-botao') as HTMLButtonElement;
      button().click();
      const start = performance.now();
      button().click(); // a second quick press starts nothing more, nor stops the take
      await new Promise((r) => setTimeout(r, 10_000));
      const chip = document.querySelector('.rec-chip')?.textContent;
      const shown = document.querySelector('[data-painel="gravar"] .gravar-rec')?.textContent;
      button().click();
      return { chip, shown, pressed: (performance.now() - start) / 1000 };
    });
    await waitFor(() => recording(desk), 5000, 'the take to start');
    const { chip, shown, pressed } = await timed;
    tone.alive('the end of the take with the tone');
    expect(chip).toBe('● REC');
    const [take] = await waitFor(
      async () => ((await takes(desk)).length === 1 ? takes(desk) : undefined),
      30_000,
      'the take in the list',
    );
    // the title keeps the clock; the file's name has no colons, which FAT and exFAT refuse
    expect(take.name).toMatch(/^Gravação \d\d:\d\d:\d\d$/);
    expect(take.path).toBe(join(program.home, 'Downloads', `${take.name.replace(/:/g, '-')}.webm`));

    const info = await probe(take.path);
    expect(info.streams).toEqual(['audio:opus', expect.stringMatching(/^video:vp[89]$/)]);
    expectCutAtPress(info, pressed);
    // the panel says the rate the recorder delivers, not only the one asked for
    const said = Number(shown?.match(/^REC 00:\d\dWebM · 60fpsgravando (\d+) fps$/)?.[1]);
    expect(Math.abs(said - info.rate), `panel ${shown}, file ${info.rate.toFixed(1)} fps`).toBeLessThan(
      1 + info.rate * 0.15,
    );
    expect(await decodeErrors(take.path)).toBe('');
    const [at, ...others] = await strengths(take.path, [TONE_HZ, 250, 500, 2000, 3000]);
    expect(at).toBeGreaterThan(0.01);
    for (const o of others) expect(at).toBeGreaterThan(10 * o);
    expect(readdirSync(join(program.home, 'Downloads')).filter((f) => f.endsWith('.part'))).toEqual([]);
  });

  it('stop then start at once gives two playable takes; discarding one removes its file', async () => {
    const start = await press('Gravar performance');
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
      const at = performance.now() / 1000;
      for (let i = 0; i < 5; i++) await Promise.resolve();
      const label = button().textContent;
      button().click();
      return { label, listed: listed() - before, at, restart: performance.now() / 1000 };
    });
    expect(between).toMatchObject({ label: 'Gravar performance', listed: 0 });
    expect(await recording(desk)).toBe(true);
    await waitFor(
      () => desk.evaluate(() => (window as any).__prismotron.getState().recordElapsed >= 2000),
      20_000,
      'a second take',
    );
    const stop = await press('Parar gravação');
    const list = await waitFor(
      async () => ((await takes(desk)).length === 3 ? takes(desk) : undefined),
      30_000,
      'both takes listed',
    );
    const [second, first] = list;
    expect(second.path).not.toBe(first.path);
    for (const [t, pressed] of [
      [first, between.at - start],
      [second, stop - between.restart],
    ] as const) {
      const info = await probe(t.path);
      expect(info.streams).toHaveLength(2);
      expectCutAtPress(info, pressed);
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
      const { take, pressed } = await takeOf(2000);
      const info = await probe(take.path);
      expect(info.streams).toHaveLength(2);
      expect(info.size).toBe('3840x2160');
      expectCutAtPress(info, pressed);
      expect(await decodeErrors(take.path)).toBe('');
    } finally {
      await desk.evaluate(() => (window as any).__prismotron.getState().setRenderRes('auto'));
    }
  });

  it('a take of a mapped output is the output picture at 16:9, without the mapping', async () => {
    // the corners pulled a quarter in: the warped picture leaves a black band a quarter wide
    await desk.evaluate(() => {
      const s = (window as any).__prismotron.getState();
      s.setRenderRes('1080');
      s.setKeystone({ tl: [0.25, 0.25], tr: [0.75, 0.25], bl: [0.25, 0.75], br: [0.75, 0.75] });
      s.setKeystoneEnabled(true);
    });
    try {
      const { take } = await takeOf(1000);
      const info = await probe(take.path);
      expect(info.size).toBe('1920x1080');
      const { stdout } = await run(
        'ffmpeg',
        [
          '-v',
          'error',
          '-i',
          take.path,
          '-frames:v',
          '1',
          '-vf',
          'scale=32:18',
          '-f',
          'rawvideo',
          '-pix_fmt',
          'gray',
          '-',
        ],
        { encoding: 'buffer' },
      );
      expect(stdout.length, 'a frame of the take').toBe(32 * 18);
      // the outer band of the frame (an eighth of each side) holds the picture; warped, it holds
      // only the flat dark grey the rack leaves over the clear colour (about 15)
      const band: number[] = [];
      for (let y = 0; y < 18; y++)
        for (let x = 0; x < 32; x++) if (x < 4 || x >= 28 || y < 2 || y >= 16) band.push(stdout[y * 32 + x]);
      expect(band.reduce((a, b) => a + b, 0) / band.length).toBeGreaterThan(40);
    } finally {
      await desk.evaluate(() => {
        const s = (window as any).__prismotron.getState();
        s.setKeystoneEnabled(false);
        s.resetKeystone();
        s.setRenderRes('auto');
      });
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
      const { take, pressed } = await takeOf(2000);
      const info = await probe(take.path);
      expect(info.streams).toHaveLength(2);
      expectCutAtPress(info, pressed);
      expect(await decodeErrors(take.path)).toBe('');
    } finally {
      await desk.evaluate(() => {
        window.MediaRecorder = (window as any).__realMediaRecorder;
      });
    }
  });

  it('a take whose recorder delivered nothing is not listed, and the panel says so', async () => {
    // a recorder that delivers nothing at all, up to and past its stop
    await desk.evaluate(() => {
      const Real = window.MediaRecorder;
      (window as any).__realMediaRecorder = Real;
      class Mute extends Real {
        set ondataavailable(_deliver: ((e: BlobEvent) => void) | null) {
          super.ondataavailable = null;
        }
        get ondataavailable() {
          return super.ondataavailable;
        }
      }
      (window as any).MediaRecorder = Mute;
    });
    const downloads = join(program.home, 'Downloads');
    const files = readdirSync(downloads).sort();
    const listed = (await takes(desk)).length;
    try {
      await press('Gravar performance');
      await waitFor(
        () => desk.evaluate(() => (window as any).__prismotron.getState().recordElapsed >= 1000),
        20_000,
        'a take under way',
      );
      await press('Parar gravação');
      const said = await waitFor(
        () =>
          desk.evaluate(() => {
            const panel = document.querySelector('[data-painel="gravar"]');
            const saving = panel?.textContent?.includes('Concluindo a gravação');
            return saving ? undefined : panel?.querySelector('[role="status"]')?.textContent || undefined;
          }),
        60_000,
        'the panel to say how the take ended',
      );
      expect(said).toBe('Nada foi gravado: o gravador não entregou nenhuma imagem.');
      expect((await takes(desk)).length).toBe(listed);
      expect(readdirSync(downloads).sort()).toEqual(files);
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
    expect(added).toEqual([expect.stringMatching(/^Gravação \d\d-\d\d-\d\d\.webm$/)]);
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
