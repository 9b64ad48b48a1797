// A private JACK server on its dummy backend (no sound card needed) and the MIDI source that
// plays into it: build/midi/midi_envio, driven one command line at a time.
import { spawn, type ChildProcess } from 'node:child_process';
import { resolve } from 'node:path';
import { Helper } from './helper';
import { waitFor } from './programa';

export const MIDI_ENVIO = resolve(__dirname, '../../build/midi/midi_envio');

export class Jack {
  readonly helper: Helper;
  private constructor(
    private child: ChildProcess,
    readonly name: string,
  ) {
    this.helper = new Helper(`the JACK server ${name}`, child);
  }

  /** Environment that points JACK clients (the program, the source) at this server. */
  get env(): Record<string, string> {
    return { JACK_DEFAULT_SERVER: this.name };
  }

  static async start(name = `prismotron-${process.pid}`): Promise<Jack> {
    // a short period keeps MIDI's trip through the server around a few milliseconds
    // a generous client timeout: on a loaded machine a client that is late for a cycle must not
    // be thrown out of the graph; and synchronous mode (-S): the dummy backend then waits for
    // every client to finish a cycle, where in the default mode a cycle whose clients are late is
    // dropped with the MIDI events in it (under load, a few single messages in a hundred)
    const args = ['-n', name, '--no-realtime', '-S', '-t', '5000', '-d', 'dummy', '-r', '48000', '-p', '128'];
    const child = spawn('jackd', args, {
      env: { ...process.env, JACK_DEFAULT_SERVER: name, JACK_NO_AUDIO_RESERVATION: '1' },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const jack = new Jack(child, name);
    await waitFor(
      () => (jack.helper.alive('it started'), /engine|Driver|started/i.test(jack.helper.output) || undefined),
      30_000,
      'jackd to start',
    );
    return jack;
  }

  async stop(): Promise<void> {
    if (this.child.exitCode !== null) return;
    const gone = new Promise((ok) => this.child.once('exit', ok));
    this.child.kill('SIGTERM');
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    await gone;
    clearTimeout(timer);
  }
}

export class MidiSource {
  readonly lines: string[] = [];
  private readonly helper: Helper;
  private constructor(
    private child: ChildProcess,
    private readonly jack: Jack,
  ) {
    this.helper = new Helper('the MIDI source', child);
    let rest = '';
    child.stdout!.on('data', (chunk) => {
      const parts = (rest + chunk).split('\n');
      rest = parts.pop() ?? '';
      this.lines.push(...parts);
    });
  }

  static start(jack: Jack): MidiSource {
    const child = spawn(MIDI_ENVIO, [], { env: { ...process.env, ...jack.env }, stdio: ['pipe', 'pipe', 'pipe'] });
    child.stderr!.pipe(process.stderr);
    return new MidiSource(child, jack);
  }

  /** Sends one command and waits for its "ok". */
  async run(command: string, timeoutMs = 30_000): Promise<void> {
    const step = `"${command}"`;
    this.jack.helper.alive(step);
    this.helper.alive(step);
    const from = this.lines.length;
    this.child.stdin!.write(command + '\n');
    const answer = await waitFor(
      () => {
        const said = this.lines.slice(from).find((l) => l === 'ok' || l.startsWith('erro'));
        if (said === undefined) this.helper.alive(step);
        return said;
      },
      timeoutMs,
      `"${command}"`,
    );
    if (answer !== 'ok') throw new Error(`${command}: ${answer}`);
  }

  async stop(): Promise<void> {
    if (this.child.exitCode !== null) return;
    const gone = new Promise((ok) => this.child.once('exit', ok));
    this.child.stdin!.end();
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    await gone;
    clearTimeout(timer);
  }
}
