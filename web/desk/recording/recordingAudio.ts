// The sound of a take: one destination that lives as long as the page, to which whatever the
// audio engine hears is connected. Its track exists from the start of a take and stays the
// same while the operator changes the source, so a take keeps its sound across changes.
// The demonstration beat makes no sound of its own in the engine; here it is played as a kick
// on the beat's pulses, so takes made on the beat are heard. An application's sound captured by
// the program reaches the engine only as levels: its samples are fetched for the takes.
import type { AudioEngine } from '../../visual/audio/AudioEngine';
import { SystemSound } from './systemSound';

const LOOKAHEAD_S = 0.3;
const TICK_MS = 100;
// The beat's pulses peak where sin(4πt) = 1: t = 1/8 + k/2 seconds of the page clock.
const FIRST_PULSE_S = 0.125;
const PULSE_PERIOD_S = 0.5;

export class RecordingAudio {
  private readonly ctx: AudioContext;
  private readonly destination: MediaStreamAudioDestinationNode;
  private source: MediaStreamAudioSourceNode | null = null;
  private sourceStream: MediaStream | null = null;
  private beatTimer: ReturnType<typeof setInterval> | null = null;
  private nextPulse = 0;
  private readonly system: SystemSound;

  constructor(private readonly engine: AudioEngine) {
    this.ctx = new AudioContext();
    this.destination = this.ctx.createMediaStreamDestination();
    // A destination with nothing playing into it delivers no audio at all, and the recorder
    // then writes nothing, picture included: a silent constant keeps its track flowing.
    const floor = this.ctx.createConstantSource();
    floor.offset.value = 0;
    floor.connect(this.destination);
    floor.start();
    this.system = new SystemSound(this.ctx, this.destination);
    engine.onStreamChange(() => this.follow());
    this.follow();
  }

  /** The take's audio track; resumes the context, which may have started suspended. */
  track(): MediaStreamTrack | null {
    if (this.ctx.state === 'suspended') void this.ctx.resume().catch(() => {});
    return this.destination.stream.getAudioTracks()[0] ?? null;
  }

  /** Reconnects to what the engine hears now. */
  private follow(): void {
    const stream = this.engine.getAudioStream();
    if (stream !== this.sourceStream) {
      try {
        this.source?.disconnect();
      } catch {
        /* already disconnected */
      }
      this.source = null;
      this.sourceStream = stream;
      if (stream && stream.getAudioTracks().length > 0) {
        this.source = this.ctx.createMediaStreamSource(stream);
        this.source.connect(this.destination);
      }
    }
    if (this.engine.demoRunning) this.startBeat();
    else this.stopBeat();
    if (this.engine.capturesNatively) this.system.start();
    else this.system.stop();
  }

  private startBeat(): void {
    if (this.beatTimer !== null) return;
    this.nextPulse = 0;
    this.beatTimer = setInterval(() => this.schedulePulses(), TICK_MS);
    this.schedulePulses();
  }

  private stopBeat(): void {
    if (this.beatTimer !== null) clearInterval(this.beatTimer);
    this.beatTimer = null;
  }

  private schedulePulses(): void {
    const pageNow = performance.now() / 1000;
    const toCtx = this.ctx.currentTime - pageNow;
    if (this.nextPulse < pageNow)
      this.nextPulse = FIRST_PULSE_S + Math.ceil((pageNow - FIRST_PULSE_S) / PULSE_PERIOD_S) * PULSE_PERIOD_S;
    while (this.nextPulse < pageNow + LOOKAHEAD_S) {
      this.kick(this.nextPulse + toCtx);
      this.nextPulse += PULSE_PERIOD_S;
    }
  }

  private kick(at: number): void {
    const osc = this.ctx.createOscillator();
    const gain = this.ctx.createGain();
    osc.frequency.setValueAtTime(150, at);
    osc.frequency.exponentialRampToValueAtTime(50, at + 0.12);
    gain.gain.setValueAtTime(0.8, at);
    gain.gain.exponentialRampToValueAtTime(0.001, at + 0.3);
    osc.connect(gain).connect(this.destination);
    osc.start(at);
    osc.stop(at + 0.32);
    osc.onended = () => gain.disconnect();
  }
}
