// The "system" source inside the real program: a tone played on the test sound server under an
// application's name, captured through the bridge, reaches the renderer's uBass; when the tone
// stops, uBass falls.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Program, waitFor, type CdpPage } from '../support/programa';
import { invoke, store, storeField, uBassOver, watchDesk } from './audioPage';

// True when every uBass the renderer uploaded over the next 1.2 s (at least two frames) passes.
async function uBassStays(desk: CdpPage, ok: (v: number) => boolean): Promise<boolean> {
  const values = await uBassOver(desk, 1200);
  return values.length >= 2 && values.every(ok);
}
import { LivePlayer } from './audioPlayer';

const APP = { name: 'Seno Teste', id: 'org.teste.seno' };

let program: Program;
let desk: CdpPage;
let player: LivePlayer;

beforeAll(async () => {
  if (!process.env.PULSE_SERVER) throw new Error('no PULSE_SERVER: run inside scripts/test-env.sh');
  player = new LivePlayer(APP);
  await player.tone(100);
  // WebGL on the display's software GL needs the blocklist off (see the report on the shell's switch).
  program = await Program.start();
  desk = await program.page('/app.html');
  await watchDesk(desk);
  // The software GL of the test display is slow: a lighter picture keeps the frames coming.
  await store(desk, 'setRenderRes', 'auto');
  await store(desk, 'setPreset', 'waves');
});
afterAll(async () => {
  await program?.close();
  await player?.close();
});

describe('captured application sound drives the picture', () => {
  it('the beat stands in until an application is chosen, then uBass follows its tone and falls with it', async () => {
    await waitFor(
      async () => ((await invoke(desk, 'audio_apps')).ok as { id: string }[] | undefined)?.some((a) => a.id === APP.id),
      10_000,
      'the tone player among the capturable applications',
    );

    // No capture yet: the pump finds nothing and the demonstration beat takes over.
    await store(desk, 'setAudioSource', 'system');
    await store(desk, 'setAudioStarted', true);
    await waitFor(() => storeField<boolean>(desk, 'demoActive'), 5_000, 'the beat to stand in');

    expect(await invoke(desk, 'audio_capturar', { bundle: APP.id })).toEqual({ ok: null });
    await waitFor(
      async () => !(await storeField<boolean>(desk, 'demoActive')),
      10_000,
      'the capture to replace the beat',
    );
    // A 100 Hz tone at 0.9 of full scale holds the bass band near the top; the beat's pulses
    // could not keep it there through a whole window of frames.
    await waitFor(() => uBassStays(desk, (v) => v > 0.8 && v < 1.01), 20_000, 'uBass to rise with the tone');
    // the store's levels agree: bass high, no treble (a tone player starved of the CPU for a
    // moment leaves a click, heard as treble for a frame or two, hence a wait and not one read)
    await waitFor(
      async () => {
        const levels = await storeField<{ bass: number; treble: number }>(desk, 'audioLevels');
        return (levels.bass > 0.8 && levels.treble < 0.05) || undefined;
      },
      10_000,
      'bass and no treble in the store',
    );

    await player.silence();
    await waitFor(() => uBassStays(desk, (v) => v < 0.05), 20_000, 'uBass to fall with the silence');
    expect(await storeField<boolean>(desk, 'demoActive')).toBe(false);

    // Turning audio off ends the native capture too.
    await store(desk, 'setAudioStarted', false);
    await waitFor(async () => (await invoke(desk, 'audio_atual')).ok === null, 5_000, 'the capture to end');
    expect((await storeField<{ bass: number }>(desk, 'audioLevels')).bass).toBe(0);
  });

  // The audio panel over the same capture: what the operator sees and picks.
  it('the panel picks the application, reacts to it, lets it be picked again after a stop, and says when its sound stops', async () => {
    const click = (name: string) =>
      desk.evaluate((name) => {
        const b = [...document.querySelectorAll('[data-painel="audio"] button')].find(
          (x) => x.textContent === name,
        ) as HTMLButtonElement;
        b.click();
        return true;
      }, name);
    const statusText = () => desk.evaluate(() => document.querySelector('.audio-status')?.textContent ?? '');
    const statusIs = (text: string, ms = 10_000) =>
      waitFor(async () => (await statusText()) === text, ms, `the status "${text}"`).catch(async (e) => {
        const seen = {
          problem: await storeField(desk, 'audioProblem'),
          demo: await storeField(desk, 'demoActive'),
          atual: await invoke(desk, 'audio_atual'),
        };
        throw new Error(`${e.message}; it shows "${await statusText()}" ${JSON.stringify(seen)}`);
      });
    const pick = (id: string) =>
      desk.evaluate((id) => {
        const select = document.querySelector('#audio-app') as HTMLSelectElement | null;
        if (!select || ![...select.options].some((o) => o.value === id)) return false;
        select.value = id;
        select.dispatchEvent(new Event('change', { bubbles: true }));
        return true;
      }, id);
    const picked = () =>
      desk.evaluate(() => (document.querySelector('#audio-app') as HTMLSelectElement | null)?.value ?? null);
    const bassMeter = () =>
      desk.evaluate(() =>
        Number(
          (document.querySelector('[data-medidor="bass"] .medidor-fill') as HTMLElement).style.getPropertyValue(
            '--nivel',
          ),
        ),
      );
    const REACTING = '🔊 Reagindo ao som do aplicativo escolhido.';
    const WAITING = '🔊 Escolha o aplicativo acima — enquanto isso segue a batida de demonstração.';

    await store(desk, 'setAudioStarted', false); // whatever the test before left running
    await player.tone(100);
    await click('Sistema');
    await click('Iniciar áudio');
    await statusIs(WAITING);
    await waitFor(() => pick(APP.id), 10_000, "the tone player among the picker's applications");
    await statusIs(REACTING);
    expect(await picked()).toBe(APP.id);
    expect(
      await desk.evaluate(
        () => (document.querySelector('#audio-app') as HTMLSelectElement).selectedOptions[0].textContent,
      ),
    ).toBe(APP.name);
    await waitFor(async () => (await bassMeter()) > 0.5, 10_000, 'the bass meter to rise with the tone');

    // a stop ends the capture: the picker shows nothing chosen, and the same application can be
    // picked again once audio runs
    await click('Parar áudio');
    await waitFor(async () => (await picked()) === '', 5_000, 'the picker to show no application');
    expect((await invoke(desk, 'audio_atual')).ok).toBe(null);
    await click('Iniciar áudio');
    await statusIs(WAITING);
    expect(await pick(APP.id)).toBe(true);
    await statusIs(REACTING);

    // the application quits: its last levels stay frozen on the native side and are not shown as live
    await player.close();
    await statusIs(
      '🔊 O som do aplicativo parou de chegar (pausado ou fechado) — enquanto isso segue a batida de demonstração.',
      15_000,
    );
    expect(await storeField<boolean>(desk, 'demoActive')).toBe(true);
    await click('Parar áudio');
  });
});
