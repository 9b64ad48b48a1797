// A live sound source on the test sound server: pacat fed in real time from here, so the test
// decides sample by sample what plays (a tone, silence, a burst) and knows when it handed each
// burst to the server.
import { spawn, type ChildProcess } from 'node:child_process';
import { performance } from 'node:perf_hooks';
import { StepFailed } from '../support/helper';

export const RATE = 48000;
const CHUNK_MS = 5;
const LEAD_MS = 10; // how far ahead of real time we keep the stream fed

export interface PlayerOptions {
  name: string; // application.name
  id: string; // application.id
  latencyMs?: number;
}

// The wall clock shared with pages: performance.timeOrigin + performance.now() in both.
export const wallMs = () => performance.timeOrigin + performance.now();

export class LivePlayer {
  private child: ChildProcess;
  private timer: ReturnType<typeof setInterval> | null = null;
  private startedAt = wallMs();
  private written = 0; // samples handed to pacat
  private signal: (n: number) => number = () => 0;
  private pending: { signal: (n: number) => number; resolve: (t: number) => void; fail: (e: Error) => void }[] = [];
  private exited: Promise<void>;
  private ended: Error | null = null;

  constructor(options: PlayerOptions) {
    this.child = spawn(
      'pacat',
      [
        '--playback',
        '--raw',
        '--format=s16le',
        `--rate=${RATE}`,
        '--channels=1',
        `--latency-msec=${options.latencyMs ?? 10}`,
        `--client-name=${options.name}`,
        `--property=application.name=${options.name}`,
        `--property=application.id=${options.id}`,
        '--verbose',
      ],
      { stdio: ['pipe', 'ignore', 'pipe'] },
    );
    let log = '';
    this.exited = new Promise((ok) =>
      this.child.once('exit', (code, signal) => {
        // a switch that can no longer play fails the step waiting on it, with its own message
        this.ended = new StepFailed(
          `the sound player ${options.name} ended (${signal ?? `status ${code}`}): ${log.trim()}`,
        );
        for (const p of this.pending.splice(0)) p.fail(this.ended);
        ok();
      }),
    );
    this.child.stdin!.on('error', () => {}); // a closed player only stops the sound
    // The clock starts when the stream exists: whatever was written before would queue up and
    // delay everything after it.
    this.ready = new Promise((ok, fail) => {
      this.child.stderr!.on('data', (d) => {
        log += d;
        if (!this.timer && /Stream successfully created/.test(log)) {
          this.startedAt = wallMs();
          this.timer = setInterval(() => this.feed(), CHUNK_MS);
          ok();
        }
      });
      this.child.once('exit', () => fail(new Error(`pacat ended: ${log.trim()}`)));
    });
    this.ready.catch(() => {});
  }

  readonly ready: Promise<void>;

  // What plays from now on: a function of the sample index since the switch.
  async play(signal: (n: number) => number): Promise<number> {
    await this.ready;
    if (this.ended) throw this.ended;
    return new Promise((resolve, fail) => this.pending.push({ signal, resolve, fail }));
  }

  tone(hz: number, amplitude = 0.9): Promise<number> {
    return this.play((n) => amplitude * Math.sin((2 * Math.PI * hz * n) / RATE));
  }

  silence(): Promise<number> {
    return this.play(() => 0);
  }

  private feed(): void {
    const due = Math.floor(((wallMs() - this.startedAt + LEAD_MS) / 1000) * RATE);
    const count = due - this.written;
    if (count <= 0) return;
    const buf = Buffer.alloc(count * 2);
    let origin = this.signalOrigin;
    for (let i = 0; i < count; i++) {
      const switchNow = this.pending[0];
      if (switchNow) {
        this.signal = switchNow.signal;
        origin = this.written + i;
        this.pending.shift();
        // the switch is handed over with this write
        const t = wallMs();
        queueMicrotask(() => switchNow.resolve(t));
      }
      const v = Math.max(-1, Math.min(1, this.signal(this.written + i - origin)));
      buf.writeInt16LE(Math.round(v * 32767), i * 2);
    }
    this.signalOrigin = origin;
    this.written = due;
    this.child.stdin!.write(buf);
  }
  private signalOrigin = 0;

  async close(): Promise<void> {
    if (this.timer) clearInterval(this.timer);
    this.child.stdin!.end();
    this.child.kill('SIGTERM');
    await this.exited;
  }
}
