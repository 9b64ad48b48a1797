import { audioNiveis, audioParar, noApp } from '../../shared/desktop';
import { demoLevels } from './demoBeat';
import { levelsFromBytes, SPECTRUM_SIZE, type AudioLevels } from './levels';
import { NativeLevelPump } from './nativePump';

export type AudioSource = 'mic' | 'system' | 'file' | 'demo';

export const FFT_SIZE = 1024;
export const ANALYSER_SMOOTHING = 0.78;
export const ENGINE_SMOOTHING = 0.35;
const DEMO_TICK_MS = 16;

export const SYSTEM_AUDIO_NOT_SHARED = 'Áudio do sistema não foi compartilhado';

// Why the beat stands in for a source that was chosen: the input was refused, is missing, is
// held by another program, went away mid-show, or the captured application stopped sending.
export type SourceProblem = 'negado' | 'ausente' | 'ocupado' | 'desconectado' | 'parado';

export function problemOfMicError(error: unknown): SourceProblem {
  const name = (error as { name?: string } | null)?.name ?? '';
  if (name === 'NotAllowedError' || name === 'SecurityError') return 'negado';
  if (name === 'NotFoundError' || name === 'OverconstrainedError') return 'ausente';
  return 'ocupado';
}

const RAW_AUDIO: MediaTrackConstraints = {
  echoCancellation: false,
  noiseSuppression: false,
  autoGainControl: false,
};

export interface AudioEngineOptions {
  // Page clock in milliseconds; drives the demonstration beat.
  now?: () => number;
  // Native levels source for the "system" source inside the program.
  poll?: () => Promise<AudioLevels | null>;
  stopCapture?: () => Promise<unknown>;
  insideProgram?: () => boolean;
}

type SinkCapable = { setSinkId?: (id: string) => Promise<void> };

// One per page: turns the chosen source into one levels record per displayed frame.
export class AudioEngine {
  onLevels: ((levels: AudioLevels) => void) | null = null;
  onDemoFallback: ((active: boolean) => void) | null = null;
  onAudioProgress: ((time: number, duration: number, playing: boolean) => void) | null = null;
  onSourceProblem: ((problem: SourceProblem | null) => void) | null = null;

  private ctx: AudioContext | null = null;
  private analyser: AnalyserNode | null = null;
  private sourceNode: AudioNode | null = null;
  private stream: MediaStream | null = null;
  private freq = new Uint8Array(0);
  private demoTimer: ReturnType<typeof setInterval> | null = null;
  private started = false;
  private activeSource: string | null = null;
  private activeFile: string | null = null;
  private activeInput: string | null = null;
  private outputDevice = 'default';
  // The chosen source could not be opened or was lost: the same start must try it again.
  private failed = false;
  private lastProblem: SourceProblem | null = null;
  // The track's own route to a chosen output device, for engines whose context cannot pick one.
  private outDest: MediaStreamAudioDestinationNode | null = null;
  private outEl: HTMLAudioElement | null = null;
  private sBass = 0;
  private sMid = 0;
  private sTreble = 0;
  private sVolume = 0;
  private sensitivity = 1;
  private player: HTMLAudioElement | null = null;
  private streamDest: MediaStreamAudioDestinationNode | null = null;
  private loop = false;
  private fileVolume = 1;
  private frame: number | null = null;
  // Bumped by every start and stop: work that finishes after its session ended is undone.
  private session = 0;
  private readonly streamListeners = new Set<() => void>();
  private readonly pump: NativeLevelPump;
  private readonly now: () => number;
  private readonly stopCapture: () => Promise<unknown>;
  private readonly insideProgram: () => boolean;

  constructor(options: AudioEngineOptions = {}) {
    this.now = options.now ?? (() => performance.now());
    this.stopCapture = options.stopCapture ?? audioParar;
    this.insideProgram = options.insideProgram ?? noApp;
    this.pump = new NativeLevelPump({
      poll: options.poll ?? audioNiveis,
      onStarved: (stale) => {
        if (this.demoTimer === null) {
          this.report(true);
          this.startDemo();
        }
        // frozen records say why even when an unanswered poll brought the beat first
        if (stale && this.lastProblem !== 'parado') this.problem('parado');
      },
      onRecord: () => {
        if (this.demoTimer !== null) {
          this.stopDemo();
          this.report(false);
          this.problem(null);
        }
      },
    });
  }

  get isStarted(): boolean {
    return this.started;
  }

  get demoRunning(): boolean {
    return this.demoTimer !== null;
  }

  /** The sound comes from the program's own capture of an application, outside this page. */
  get capturesNatively(): boolean {
    return this.pump.running;
  }

  async start(
    source: string = 'mic',
    fileUrl: string | null = null,
    inputDeviceId: string = 'default',
    outputDeviceId: string = 'default',
  ): Promise<void> {
    const wantedFile = source === 'file' ? fileUrl || null : null;
    const wantedInput = source === 'mic' ? inputDeviceId : null;
    this.outputDevice = outputDeviceId || 'default';

    if (
      this.started &&
      this.activeSource === source &&
      this.activeFile === wantedFile &&
      this.activeInput === wantedInput &&
      !this.failed
    ) {
      await this.setOutputDevice(this.outputDevice);
      if (this.ctx?.state === 'suspended') await this.ctx.resume().catch(() => {});
      return;
    }
    if (this.started) void this.teardown();

    const session = ++this.session;
    this.started = true;
    this.activeSource = source;
    this.activeFile = wantedFile;
    this.activeInput = wantedInput;

    let ctx: AudioContext;
    try {
      ctx = new AudioContext();
    } catch (error) {
      // Without Web Audio only the beat can drive the picture.
      console.warn('[audio] contexto de áudio indisponível:', error);
      this.fallBackToDemo();
      this.startFrameLoop();
      return;
    }
    this.ctx = ctx;
    if (ctx.state === 'suspended') ctx.resume().catch(() => {});
    const analyser = ctx.createAnalyser();
    analyser.fftSize = FFT_SIZE;
    analyser.smoothingTimeConstant = ANALYSER_SMOOTHING;
    this.analyser = analyser;
    this.freq = new Uint8Array(analyser.frequencyBinCount);

    if (source === 'mic') {
      await this.openMic(session, inputDeviceId);
    } else if (source === 'file' && wantedFile) {
      await this.playTrack(wantedFile);
    } else if (source === 'system' && this.insideProgram()) {
      this.pump.start();
    } else if (source === 'system') {
      await this.openSharedScreen(session);
    } else {
      this.fallBackToDemo();
    }
    if (session === this.session) {
      this.startFrameLoop();
      this.announceStream();
    }
  }

  async stop(): Promise<void> {
    await this.teardown();
  }

  setSensitivity(gain: number): void {
    this.sensitivity = gain;
  }

  // True when the track now plays on the chosen device (or the context accepted it). The track
  // is heard through the context, so the media element's own output choice would change
  // nothing: where the context cannot choose (the window's engine), the context's sound is
  // handed to a routing element that can.
  async setOutputDevice(deviceId: string): Promise<boolean> {
    this.outputDevice = deviceId || 'default';
    const sink = this.outputDevice === 'default' ? '' : this.outputDevice;
    const ctx = this.ctx as (AudioContext & SinkCapable) | null;
    if (ctx && typeof ctx.setSinkId === 'function') {
      try {
        await ctx.setSinkId(sink);
        return true;
      } catch {
        // the context keeps its current output
      }
    }
    if (!this.player || !ctx || !this.analyser) return false;
    return this.routeTrack(sink);
  }

  private async routeTrack(sink: string): Promise<boolean> {
    const ctx = this.ctx!;
    const analyser = this.analyser!;
    if (sink === '') {
      if (this.outEl) {
        this.dropOutputRoute();
        analyser.connect(ctx.destination);
      }
      return true;
    }
    const el = this.outEl ?? document.createElement('audio');
    if (typeof (el as SinkCapable).setSinkId !== 'function') return false;
    try {
      await (el as SinkCapable).setSinkId!(sink);
    } catch {
      return false; // the current route stays
    }
    if (this.ctx !== ctx || this.analyser !== analyser) return false; // stopped meanwhile
    if (!this.outEl) {
      const dest = ctx.createMediaStreamDestination();
      el.srcObject = dest.stream;
      analyser.connect(dest);
      try {
        analyser.disconnect(ctx.destination);
      } catch {
        // was not connected
      }
      this.outEl = el;
      this.outDest = dest;
      el.play().catch(() => {});
    }
    return true;
  }

  private dropOutputRoute(): void {
    const el = this.outEl;
    if (el) {
      try {
        el.pause();
        el.srcObject = null;
      } catch {
        // already released
      }
    }
    try {
      if (this.outDest) this.analyser?.disconnect(this.outDest);
    } catch {
      // already disconnected
    }
    this.outEl = null;
    this.outDest = null;
  }

  // Whether the track is routed to a chosen device through the routing element (for tests).
  get outputRouted(): boolean {
    return this.outEl !== null;
  }

  togglePlay(): boolean {
    const player = this.player;
    if (!player) return false;
    if (player.paused) player.play().catch(() => {});
    else player.pause();
    return !player.paused;
  }

  seek(seconds: number): void {
    if (this.player && Number.isFinite(seconds)) this.player.currentTime = seconds;
  }

  setFileVolume(volume: number): void {
    this.fileVolume = volume;
    if (this.player) this.player.volume = volume;
  }

  setLoop(on: boolean): void {
    this.loop = on;
    if (this.player) this.player.loop = on;
  }

  // What the analyser hears, as a stream (for recordings); null when no source runs.
  getAudioStream(): MediaStream | null {
    if (!this.started || !this.ctx || !this.analyser) return null;
    if (!this.streamDest) {
      this.streamDest = this.ctx.createMediaStreamDestination();
      this.analyser.connect(this.streamDest);
    }
    return this.streamDest.stream;
  }

  /** Calls `fn` whenever `getAudioStream` or `demoRunning` may answer differently; returns the unsubscribe. */
  onStreamChange(fn: () => void): () => void {
    this.streamListeners.add(fn);
    return () => this.streamListeners.delete(fn);
  }

  private announceStream(): void {
    for (const fn of this.streamListeners) {
      try {
        fn();
      } catch (error) {
        console.warn('[audio] ouvinte do fluxo falhou:', error);
      }
    }
  }

  // ---- sources ----

  private async openMic(session: number, inputDeviceId: string): Promise<void> {
    const audio: MediaTrackConstraints = { ...RAW_AUDIO };
    if (inputDeviceId && inputDeviceId !== 'default') audio.deviceId = { exact: inputDeviceId };
    let stream: MediaStream;
    try {
      stream = await navigator.mediaDevices.getUserMedia({ audio, video: false });
    } catch (error) {
      if (session !== this.session) return;
      console.warn('[audio] microfone indisponível:', error);
      this.fail(problemOfMicError(error));
      return;
    }
    if (session !== this.session || !this.ctx || !this.analyser) {
      stream.getTracks().forEach((t) => t.stop());
      return;
    }
    this.stream = stream;
    this.sourceNode = this.ctx.createMediaStreamSource(stream);
    this.sourceNode.connect(this.analyser); // analysed only, never played back
    this.report(false);
    // An interface unplugged mid-show ends its track: the beat stands in and says why.
    stream.getAudioTracks()[0]?.addEventListener('ended', () => {
      if (session !== this.session) return;
      console.warn('[audio] a entrada de áudio terminou');
      this.fail('desconectado');
    });
  }

  private async playTrack(url: string): Promise<void> {
    const ctx = this.ctx!;
    const player = document.createElement('audio');
    player.loop = this.loop;
    player.volume = this.fileVolume;
    player.preload = 'auto';
    player.src = url;
    this.player = player;
    this.sourceNode = ctx.createMediaElementSource(player);
    this.sourceNode.connect(this.analyser!);
    this.analyser!.connect(ctx.destination);
    this.report(false);
    await this.setOutputDevice(this.outputDevice);
    if (this.player !== player) return;
    player.play().catch(() => {});
  }

  private async openSharedScreen(session: number): Promise<void> {
    const devices = navigator.mediaDevices;
    if (!devices || typeof devices.getDisplayMedia !== 'function') {
      this.fallBackToDemo();
      return;
    }
    try {
      const stream = await devices.getDisplayMedia({ video: true, audio: { ...RAW_AUDIO } });
      const audioTracks = stream.getAudioTracks();
      if (audioTracks.length === 0) {
        stream.getTracks().forEach((t) => t.stop());
        throw new Error(SYSTEM_AUDIO_NOT_SHARED);
      }
      if (session !== this.session || !this.ctx || !this.analyser) {
        stream.getTracks().forEach((t) => t.stop());
        return;
      }
      stream.getVideoTracks().forEach((t) => t.stop());
      this.stream = stream;
      this.sourceNode = this.ctx.createMediaStreamSource(stream);
      this.sourceNode.connect(this.analyser);
      this.report(false);
      audioTracks[0].addEventListener('ended', () => {
        if (session !== this.session) return;
        this.failed = true;
        this.fallBackToDemo();
      });
    } catch (error) {
      if (session !== this.session) return;
      console.warn('[audio] captura do sistema falhou:', error);
      this.failed = true;
      this.fallBackToDemo();
    }
  }

  // ---- demonstration beat ----

  private fallBackToDemo(): void {
    this.report(true);
    this.startDemo();
  }

  private fail(problem: SourceProblem): void {
    this.failed = true;
    this.fallBackToDemo();
    this.problem(problem);
  }

  private problem(p: SourceProblem | null): void {
    this.lastProblem = p;
    try {
      this.onSourceProblem?.(p);
    } catch (error) {
      console.warn('[audio] onSourceProblem falhou:', error);
    }
  }

  private startDemo(): void {
    if (this.demoTimer !== null) return;
    // The timer only marks the beat as on; the frame loop synthesises the levels.
    this.demoTimer = setInterval(() => {}, DEMO_TICK_MS);
    this.announceStream();
  }

  private stopDemo(): void {
    if (this.demoTimer === null) return;
    clearInterval(this.demoTimer);
    this.demoTimer = null;
    this.announceStream();
  }

  private report(active: boolean): void {
    try {
      this.onDemoFallback?.(active);
    } catch (error) {
      console.warn('[audio] onDemoFallback falhou:', error);
    }
  }

  // ---- frame loop ----

  private startFrameLoop(): void {
    if (this.frame !== null) cancelAnimationFrame(this.frame);
    const step = () => {
      if (!this.started) {
        this.frame = null;
        return;
      }
      this.renderFrame();
      this.frame = requestAnimationFrame(step);
    };
    this.frame = requestAnimationFrame(step);
  }

  private rawLevels(): AudioLevels {
    const beat = this.demoTimer !== null;
    if (this.pump.levels && !beat) return this.pump.levels;
    if (this.analyser && !beat) {
      this.analyser.getByteFrequencyData(this.freq);
      return levelsFromBytes(this.freq);
    }
    if (beat) return demoLevels(this.now() / 1000);
    return { bass: 0, mid: 0, treble: 0, volume: 0, spectrum: new Array<number>(SPECTRUM_SIZE).fill(0) };
  }

  private renderFrame(): void {
    const raw = this.rawLevels();
    const g = this.sensitivity;
    const spectrum = raw.spectrum.map((v) => Math.min(1, v * g));
    this.sBass += (raw.bass * g - this.sBass) * ENGINE_SMOOTHING;
    this.sMid += (raw.mid * g - this.sMid) * ENGINE_SMOOTHING;
    this.sTreble += (raw.treble * g - this.sTreble) * ENGINE_SMOOTHING;
    this.sVolume += (raw.volume * g - this.sVolume) * ENGINE_SMOOTHING;
    try {
      this.onLevels?.({ bass: this.sBass, mid: this.sMid, treble: this.sTreble, volume: this.sVolume, spectrum });
    } catch (error) {
      console.warn('[audio] onLevels falhou:', error);
    }
    const player = this.player;
    if (player && this.onAudioProgress) {
      const duration = Number.isFinite(player.duration) ? player.duration : 0;
      this.onAudioProgress(player.currentTime, duration, !player.paused);
    }
  }

  // ---- stopping ----

  // Releases everything at once; only the native capture's stop is awaited by callers.
  private teardown(): Promise<unknown> {
    this.session++;
    this.started = false;
    this.activeSource = null;
    this.activeFile = null;
    this.activeInput = null;
    this.failed = false;
    this.report(false);
    this.problem(null);
    let nativeStop: Promise<unknown> = Promise.resolve();
    if (this.pump.running) {
      this.pump.stop();
      nativeStop = this.stopCapture().catch(() => null);
    }
    this.stopDemo();
    if (this.frame !== null) cancelAnimationFrame(this.frame);
    this.frame = null;
    const quietly = (f: () => void) => {
      try {
        f();
      } catch {
        // a release step that fails leaves nothing to undo
      }
    };
    quietly(() => this.sourceNode?.disconnect());
    this.sourceNode = null;
    quietly(() => this.stream?.getTracks().forEach((t) => t.stop()));
    this.stream = null;
    const player = this.player;
    if (player) {
      quietly(() => player.pause());
      quietly(() => player.removeAttribute('src'));
      quietly(() => player.load());
    }
    this.player = null;
    this.streamDest = null;
    this.dropOutputRoute();
    quietly(() => this.analyser?.disconnect());
    this.analyser = null;
    const ctx = this.ctx;
    if (ctx) quietly(() => void ctx.close().catch(() => {}));
    this.ctx = null;
    this.announceStream();
    return nativeStop;
  }
}
