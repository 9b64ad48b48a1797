import type { AudioLevels } from './levels';
import { levelsFromNative, zeroLevels } from './levels';

export const PUMP_INTERVAL_MS = 33;
// More misses in a row than this (about 0.36 s of silence from the native side) and the
// demonstration beat stands in.
export const PUMP_MISS_LIMIT = 10;
// A request still unanswered after this long counts as a miss at every later tick; no second
// request is sent while one is out, so a bridge that stops answering is not flooded.
export const PUMP_DEADLINE_MS = 300;
// A running capture moves its record with every analysis frame (about 47 a second). The same
// non-silent record this many polls in a row (1.5 s) means nothing reaches the analyzer any
// more (the application paused or quit): those levels are stale, and further copies count as
// misses.
export const PUMP_STALE_POLLS = 45;

export interface PumpHooks {
  poll(): Promise<AudioLevels | null>;
  // The limit of misses is exceeded (called on every such miss); stale when the misses are
  // frozen records rather than empty answers.
  onStarved(stale: boolean): void;
  // A live record arrived (after it was stored).
  onRecord(): void;
  now?: () => number;
}

function sameRecord(a: AudioLevels, b: AudioLevels): boolean {
  if (a.bass !== b.bass || a.mid !== b.mid || a.treble !== b.treble || a.volume !== b.volume) return false;
  for (let i = 0; i < a.spectrum.length; i++) if (a.spectrum[i] !== b.spectrum[i]) return false;
  return true;
}

function silent(a: AudioLevels): boolean {
  return a.volume === 0 && a.bass === 0 && a.mid === 0 && a.treble === 0 && a.spectrum.every((v) => v === 0);
}

// Polls the native levels every 33 ms, one request at a time. Replies are tagged with the
// pump's run, so a reply that lands after stop() or after a restart is dropped.
export class NativeLevelPump {
  levels: AudioLevels | null = null;
  private timer: ReturnType<typeof setInterval> | null = null;
  private misses = 0;
  private run = 0;
  private last: AudioLevels | null = null;
  private repeats = 0;
  // The request on its way, whichever run sent it: a new run waits for it too.
  private inFlight = false;
  private sentAt = 0;
  private readonly now: () => number;

  constructor(private readonly hooks: PumpHooks) {
    this.now = hooks.now ?? (() => performance.now());
  }

  get running(): boolean {
    return this.timer !== null;
  }

  start(): void {
    this.stop();
    const run = ++this.run;
    this.levels = zeroLevels();
    this.misses = 0;
    this.last = null;
    this.repeats = 0;
    this.timer = setInterval(() => this.tick(run), PUMP_INTERVAL_MS);
  }

  stop(): void {
    this.run++;
    if (this.timer !== null) clearInterval(this.timer);
    this.timer = null;
    this.levels = null;
  }

  private tick(run: number): void {
    if (this.inFlight) {
      if (this.now() - this.sentAt > PUMP_DEADLINE_MS) this.miss(false);
      return;
    }
    this.inFlight = true;
    this.sentAt = this.now();
    let answer: Promise<AudioLevels | null>;
    try {
      answer = this.hooks.poll();
    } catch {
      answer = Promise.resolve(null);
    }
    answer.then(
      (reply) => this.receive(run, reply),
      () => this.receive(run, null),
    );
  }

  private receive(run: number, reply: AudioLevels | null): void {
    this.inFlight = false;
    if (run !== this.run) return;
    if (reply === null || typeof reply !== 'object') {
      this.miss(false);
      return;
    }
    const record = levelsFromNative(reply);
    if (this.last && sameRecord(record, this.last) && !silent(record)) {
      if (++this.repeats >= PUMP_STALE_POLLS) {
        this.miss(true);
        return;
      }
    } else {
      this.repeats = 0;
    }
    this.last = record;
    this.misses = 0;
    this.levels = record;
    this.hooks.onRecord();
  }

  private miss(stale: boolean): void {
    this.misses++;
    if (this.misses > PUMP_MISS_LIMIT) this.hooks.onStarved(stale);
  }
}
