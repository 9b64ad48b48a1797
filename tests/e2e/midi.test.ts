// MIDI in the real program: it starts with neither ALSA sequencer nor JACK and waits for a
// controller; a JACK server on its dummy backend appears, a virtual controller is plugged into
// it, and the desk's panel, learning, bursts and unplugging are checked in the desk page.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Jack, MidiSource } from '../support/jack';
import { Program, waitFor, type CdpPage } from '../support/programa';

const SERVER = `prismotron-midi-${process.pid}`;
let program: Program;
let desk: CdpPage;
let jack: Jack | undefined;
let source: MidiSource | undefined;

const panelStatus = () =>
  desk.evaluate(() => {
    (document.querySelector('[data-painel="midi"]') as HTMLDetailsElement).open = true;
    return (document.querySelector('[data-painel="midi"] .midi-estado') as HTMLElement | null)?.innerText;
  });
const store = <T>(read: string) => desk.evaluate<T>(`(${read})(window.__prismotron.getState())`);
const until = <T>(probe: () => Promise<T>, ok: (v: T) => boolean, what: string, ms = 30_000) =>
  waitFor(
    async () => {
      const v = await probe();
      if (ok(v)) return v;
      program.alive(what);
      return undefined;
    },
    ms,
    what,
  );

const intensity = () => store<number>('(s) => s.params.intensity');

/**
 * Sends one message, as a note or a button press is, and waits for the desk's intensity to
 * become `value`: a lost message fails the test.
 */
async function sendAndWait(message: string, value: number, what: string): Promise<number> {
  await source!.run(`enviar ${message}`);
  return intensityBecomes(value, what);
}
/** Waits for the desk's intensity to become `value`. */
const intensityBecomes = (value: number, what: string, ms?: number) => until(intensity, (v) => v === value, what, ms);

beforeAll(async () => {
  // the program's JACK clients look for this server, which does not exist yet
  program = await Program.start({ env: { JACK_DEFAULT_SERVER: SERVER } });
  desk = await program.page('/app.html');
});
afterAll(async () => {
  await program?.close();
  await source?.stop();
  await jack?.stop();
});

describe('MIDI in the program', () => {
  it('starts without any MIDI subsystem, waiting for a controller, and quietly', async () => {
    expect(await until(panelStatus, (s) => s !== undefined, 'MIDI panel')).toBe('Aguardando controlador MIDI…');
    expect(await store<boolean>('(s) => s.midiSupported && !s.midiConnected && !s.midiRefused')).toBe(true);
    // at least two rescans have looked for JACK by now
    await new Promise((r) => setTimeout(r, 2500));
    expect(program.stderr.filter((l) => /jack|alsa|rtmidi|cannot connect/i.test(l))).toEqual([]);
  });

  it('connects to a controller plugged into a JACK server that came up later', async () => {
    jack = await Jack.start(SERVER);
    source = MidiSource.start(jack);
    await source.run('abrir Teclado');
    expect(await until(panelStatus, (s) => s !== 'Aguardando controlador MIDI…', 'connection')).toBe(
      'Conectado: fonte-teste:Teclado',
    );
    await program.waitForLine('stderr', /^\[midi\] entrada conectada: fonte-teste:Teclado$/);
  });

  it('learns a control and moves the desk store with it', async () => {
    const before = await intensity();
    await store('(s) => s.setMidiLearnTarget("intensity")');
    await source!.run('enviar B0 07 0A');
    const rows = await until(
      () =>
        desk.evaluate(() =>
          [...document.querySelectorAll('.midi-mapeamentos li')].map((li) => (li as HTMLElement).innerText),
        ),
      (r) => r.length === 1,
      'the learned row',
    );
    expect(rows[0]).toMatch(/^CH1 · CC7\s*→ Intensidade/);
    expect(await intensity()).toBe(before);
    expect(await sendAndWait('B0 07 40', 64 / 127, 'intensity')).toBe(64 / 127);
  });

  it('ends a burst of 2000 messages on its last value', async () => {
    await source!.run('rajada 2000 B0 07 99');
    expect(await intensityBecomes(99 / 127, 'the last value')).toBe(99 / 127);
    expect(await desk.evaluate(() => document.readyState)).toBe('complete');
  });

  it('follows the controller being unplugged and another plugged in', async () => {
    await source!.run('fechar');
    expect(await until(panelStatus, (s) => s === 'Aguardando controlador MIDI…', 'unplugging')).toBe(
      'Aguardando controlador MIDI…',
    );
    await program.waitForLine('stderr', /^\[midi\] entrada desconectada: fonte-teste:Teclado$/);
    await source!.run('abrir Pads');
    expect(await until(panelStatus, (s) => s === 'Conectado: fonte-teste:Pads', 'plugging')).toBe(
      'Conectado: fonte-teste:Pads',
    );
    // the mapping learned on the first controller acts on the same control of the new one
    expect(await sendAndWait('B0 07 7F', 1, 'intensity from the new controller')).toBe(1);
  });

  it('picks the controller up again after the JACK server is restarted', async () => {
    await source!.stop();
    await jack!.stop();
    expect(await until(panelStatus, (s) => s === 'Aguardando controlador MIDI…', 'server gone')).toBe(
      'Aguardando controlador MIDI…',
    );
    jack = await Jack.start(SERVER);
    source = MidiSource.start(jack);
    await source.run('abrir Pads');
    expect(await until(panelStatus, (s) => s === 'Conectado: fonte-teste:Pads', 'the new server')).toBe(
      'Conectado: fonte-teste:Pads',
    );
    expect(await sendAndWait('B0 07 00', 0, 'intensity through the new server')).toBe(0);
  });
});
