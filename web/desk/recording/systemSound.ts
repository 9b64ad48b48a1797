// The captured application's sound in takes. The native capture hears it, and the page gets it
// only as samples the capture keeps for it: they are polled and scheduled back to back on the
// takes' audio context, a short fixed delay behind the capture so that a late poll leaves no gap.
import { audioSom } from '../../shared/desktop';

const POLL_MS = 30;
const DELAY_S = 0.06;
// The capture's clock and the context's drift apart, and a stalled page falls behind: scheduled
// sound outside this window starts over at the delay.
const LATE_S = 0.005;
const AHEAD_S = 0.3;
// Asked first: a number past any capture's count answers where the capture is, with no samples.
const NOW = Number.MAX_SAFE_INTEGER;

function decode(base64: string): Float32Array<ArrayBuffer> {
  const bytes = atob(base64);
  const out = new Float32Array(new ArrayBuffer((bytes.length >> 1) * 4));
  for (let i = 0; i < out.length; i++) {
    const v = bytes.charCodeAt(2 * i) | (bytes.charCodeAt(2 * i + 1) << 8);
    out[i] = (v >= 0x8000 ? v - 0x10000 : v) / 32768;
  }
  return out;
}

export class SystemSound {
  private timer: ReturnType<typeof setInterval> | null = null;
  private next = NOW; // the number of the next sample to ask for
  private at = 0; // where on the context's clock the next samples play
  private asking = false;

  constructor(
    private readonly ctx: AudioContext,
    private readonly out: AudioNode,
  ) {}

  start(): void {
    if (this.timer !== null) return;
    this.next = NOW;
    this.timer = setInterval(() => void this.poll(), POLL_MS);
  }

  stop(): void {
    if (this.timer !== null) clearInterval(this.timer);
    this.timer = null;
  }

  private async poll(): Promise<void> {
    if (this.asking) return;
    this.asking = true;
    try {
      const got = await audioSom(this.next);
      if (!got || this.timer === null) return;
      // the first answer, or a new capture counting from zero again: follow from where it is
      if (this.next === NOW || got.ate < this.next) {
        this.next = got.ate;
        return;
      }
      this.next = got.ate;
      const samples = decode(got.pcm);
      if (samples.length === 0) return;
      const now = this.ctx.currentTime;
      if (this.at < now + LATE_S || this.at > now + AHEAD_S) this.at = now + DELAY_S;
      const buffer = this.ctx.createBuffer(1, samples.length, got.taxa);
      buffer.copyToChannel(samples, 0);
      const source = this.ctx.createBufferSource();
      source.buffer = buffer;
      source.connect(this.out);
      source.start(this.at);
      source.onended = () => source.disconnect();
      this.at += buffer.duration;
    } catch (error) {
      console.warn('[gravar] som do aplicativo indisponível:', error);
    } finally {
      this.asking = false;
    }
  }
}
