// A long-lived helper process a test relies on (a tone player, a JACK server, a MIDI source):
// checked alive before each step that needs it, so its death fails that step with its own
// message instead of a timeout further on that blames the program.
import type { ChildProcess } from 'node:child_process';

/** A failure that ends a wait at once: waiting longer cannot mend it. */
export class StepFailed extends Error {}

const LOG_TAIL = 2000;

export class Helper {
  private log = '';
  private end: string | null = null;

  constructor(
    readonly name: string,
    readonly child: ChildProcess,
  ) {
    const keep = (chunk: unknown) => {
      this.log = (this.log + String(chunk)).slice(-LOG_TAIL);
    };
    child.stdout?.on('data', keep);
    child.stderr?.on('data', keep);
    child.once('exit', (code, signal) => (this.end = signal ? `signal ${signal}` : `status ${code}`));
    child.once('error', (error) => (this.end = error.message));
  }

  get running(): boolean {
    return this.end === null && this.child.exitCode === null && this.child.signalCode === null;
  }

  /** Its last output (what it said before it ended, when it did). */
  get output(): string {
    return this.log.trim();
  }

  /** Throws, naming the helper and how it ended, unless it still runs. */
  alive(step: string): void {
    if (this.running) return;
    const said = this.output ? `; its last output: ${this.output.slice(-400)}` : '';
    throw new StepFailed(`${this.name} ended (${this.end ?? 'exited'}) before ${step}${said}`);
  }
}
