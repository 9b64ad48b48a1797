import type { AudioLevels } from './levels';
import { levelsFromNative, zeroLevels } from './levels';

export const PUMP_INTERVAL_MS = 33;
// More misses in a row than this (about 0.36 s of silence from the native side) and the
// demonstration beat stands in.
export const PUMP_MISS_LIMIT = 10;

export interface PumpHooks {
  poll(): Promise<AudioLevels | null>;
  // A poll came back empty and the limit is exceeded (called on every such poll).
  onStarved(): void;
  // A record arrived (after it was stored).
  onRecord(): void;
}

// Polls the native levels every 33 ms. Replies are tagged with the pump's run, so a reply
// that lands after stop() or after a restart is dropped.
export class NativeLevelPump {
  levels: AudioLevels | null = null;
  private timer: ReturnType<typeof setInterval> | null = null;
  private misses = 0;
  private run = 0;

  constructor(private readonly hooks: PumpHooks) {}

  get running(): boolean {
    return this.timer !== null;
  }

  start(): void {
    this.stop();
    const run = ++this.run;
    this.levels = zeroLevels();
    this.misses = 0;
    this.timer = setInterval(() => void this.tick(run), PUMP_INTERVAL_MS);
  }

  stop(): void {
    this.run++;
    if (this.timer !== null) clearInterval(this.timer);
    this.timer = null;
    this.levels = null;
  }

  private async tick(run: number): Promise<void> {
    let reply: AudioLevels | null = null;
    try {
      reply = await this.hooks.poll();
    } catch {
      reply = null;
    }
    if (run !== this.run) return;
    if (reply === null || typeof reply !== 'object') {
      this.misses++;
      if (this.misses > PUMP_MISS_LIMIT) this.hooks.onStarved();
      return;
    }
    this.misses = 0;
    this.levels = levelsFromNative(reply);
    this.hooks.onRecord();
  }
}
