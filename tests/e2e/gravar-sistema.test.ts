// A take made while the picture follows one application's captured sound (the "Sistema"
// source) carries that sound: a tone another application plays is in the take's decoded audio,
// starting where it started in the show.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Program, waitFor, type CdpPage } from '../support/programa';
import { invoke, store, storeField, watchDesk } from './audioPage';
import { LivePlayer } from './audioPlayer';

const run = promisify(execFile);
const APP = { name: 'Tocador Teste', id: 'org.teste.tocador' };
const TONE_HZ = 150;
const RATE = 48000;

let program: Program;
let desk: CdpPage;
let player: LivePlayer;

/** Clicks the recording panel's main button; answers the wall clock at the click, in ms. */
const pressAt = () =>
  desk.evaluate(() => {
    (document.querySelector('[data-painel="gravar"] .gravar-botao') as HTMLButtonElement).click();
    return performance.timeOrigin + performance.now();
  });

async function decodedSound(file: string): Promise<Float32Array> {
  const { stdout } = await run(
    'ffmpeg',
    ['-v', 'error', '-i', file, '-vn', '-ac', '1', '-ar', String(RATE), '-f', 's16le', '-'],
    { encoding: 'buffer', maxBuffer: 1 << 26 },
  );
  const out = new Float32Array(stdout.length >> 1);
  for (let i = 0; i < out.length; i++) out[i] = stdout.readInt16LE(i * 2) / 32768;
  return out;
}

/** The strength of `hz` in `samples` (Goertzel). */
function strength(samples: Float32Array, hz: number): number {
  const k = 2 * Math.cos((2 * Math.PI * hz) / RATE);
  let s1 = 0;
  let s2 = 0;
  for (const x of samples) {
    const s0 = x + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return Math.sqrt(s1 * s1 + s2 * s2 - k * s1 * s2) / samples.length;
}

beforeAll(async () => {
  if (!process.env.PULSE_SERVER) throw new Error('no PULSE_SERVER: run inside scripts/test-env.sh');
  player = new LivePlayer(APP);
  await player.silence();
  program = await Program.start();
  desk = await program.page('/app.html');
  await watchDesk(desk);
  await store(desk, 'setRenderRes', 'auto');
  await store(desk, 'setPreset', 'waves');
  await waitFor(
    async () => ((await invoke(desk, 'audio_apps')).ok as { id: string }[] | undefined)?.some((a) => a.id === APP.id),
    10_000,
    'the player among the capturable applications',
  );
  await store(desk, 'setAudioSource', 'system');
  await store(desk, 'setAudioStarted', true);
  expect(await invoke(desk, 'audio_capturar', { bundle: APP.id })).toEqual({ ok: null });
  await waitFor(async () => !(await storeField<boolean>(desk, 'demoActive')), 10_000, 'the capture to drive the desk');
});
afterAll(async () => {
  await program?.close();
  await player?.close();
});

describe('a take of the "Sistema" source', { timeout: 120_000 }, () => {
  it('holds the captured application’s tone, from where it started', async () => {
    const pressed = await pressAt();
    await waitFor(() => storeField<number>(desk, 'recordElapsed').then((t) => t >= 1000), 20_000, 'a take under way');
    const toneAt = await player.tone(TONE_HZ, 0.5);
    // the picture answers the tone: the bass the renderer uploads leaves the silence's zero
    const pictureAt = await waitFor(
      () =>
        desk.evaluate(
          (from) => (window as any).__uBass.find(([t, v]: [number, number]) => t >= from && v > 0.1)?.[0],
          toneAt,
        ),
      20_000,
      'the picture to follow the tone',
    );
    // the take goes on for 2 s after the picture followed the tone, so the tone is well inside it
    // however late the machine let each step run
    const stopAt = Math.max(3000, pictureAt - pressed + 2000);
    await waitFor(
      () => storeField<number>(desk, 'recordElapsed').then((t) => t >= stopAt),
      30_000,
      'the take going on',
    );
    await pressAt();
    const [take] = await waitFor(
      async () => {
        const list = await storeField<any[]>(desk, 'recordings');
        return list.length ? list : undefined;
      },
      60_000,
      'the take listed',
    );

    const sound = await decodedSound(take.path);
    // where the tone starts in the take: the first 10 ms that hold it
    const window = RATE / 100;
    let onset = -1;
    for (let at = 0; at + window <= sound.length && onset < 0; at += window)
      if (strength(sound.subarray(at, at + window), TONE_HZ) > 0.05) onset = at / RATE;
    expect(onset, 'the tone in the take').toBeGreaterThan(0);
    const heard = sound.subarray(Math.round((onset + 0.1) * RATE));
    expect(heard.length / RATE, "the take's sound after the tone's onset (s)").toBeGreaterThan(0.2);
    const [at, ...others] = [TONE_HZ, 400, 1000, 3000].map((hz) => strength(heard, hz));
    expect(at).toBeGreaterThan(0.05);
    for (const o of others) expect(at).toBeGreaterThan(10 * o);
    const soundAt = pressed + onset * 1000;
    console.info(
      `tone handed to the server at ${(toneAt - pressed).toFixed(0)} ms of the take; picture followed at ` +
        `${(pictureAt - pressed).toFixed(0)} ms; tone in the take's sound at ${(soundAt - pressed).toFixed(0)} ms`,
    );
    // nothing of the tone is in the take before it played
    expect(soundAt).toBeGreaterThan(toneAt);
  });
});
