// Recording the desk canvas with its sound. Each take owns its recorder, its bytes and its
// index, so stopping one take and starting the next before the first has delivered its last
// slice keeps both whole.
import { create } from 'zustand';
import { useStore, type RecordingEntry } from '../../shared/store';
import { getAudioEngine } from '../../visual/audio/audioEngineHolder';
import { engineHolder, holdCanvasSize, TAKE_HOLD } from '../../visual/engineHolder';
import { makeRecordId } from '../../visual/layers';
import { RecordingAudio } from './recordingAudio';
import { discardTakeFile, openSink, type TakeSink } from './takeSinks';
import { WebmIndex } from './webmIndex';

export const RECORD_FPS = 60;
export const RECORD_TYPES = ['video/webm;codecs=vp9', 'video/webm;codecs=vp8', 'video/webm'];
const VIDEO_BITS = 8_000_000;
const SLICE_MS = 250;
const ELAPSED_MS = 200;
// After the stop press the recorder is given time to deliver what it still holds: as long as its
// output keeps advancing, up to a limit, and no longer once nothing new came for CATCH_UP_IDLE_MS.
// Before its first output it is still starting (at 2160 lines on a loaded machine the first frame
// can take longer than the idle limit), and only the overall limit applies.
const CATCH_UP_IDLE_MS = 5000;
const CATCH_UP_MAX_MS = 30_000;

export const START_FAILED = 'Não consegui começar a gravação.';
export const NOTHING_RECORDED = 'Nada foi gravado: o gravador não entregou nenhuma imagem.';
export const stoppedBy = (why: string) => `A gravação parou sozinha: ${why}. O que foi gravado até aqui está na lista.`;

/** The panel's status line for recordings. */
export const useRecordingStatus = create<{ message: string; saving: number; fps: number }>(() => ({
  message: '',
  saving: 0,
  fps: 0, // the picture's frames a second the running take's recorder actually delivered
}));
const say = (message: string) => useRecordingStatus.setState({ message });

export type TakeEntry = RecordingEntry & {
  name: string;
  size: number;
  duration: number;
  createdAt: number;
  path?: string | null;
  fileName?: string | null;
};

function chooseType(): string {
  if (typeof MediaRecorder === 'undefined') return 'video/webm';
  return RECORD_TYPES.find((t) => MediaRecorder.isTypeSupported?.(t)) ?? 'video/webm';
}

let audio: RecordingAudio | null = null;

/**
 * Makes the takes' sound path ahead of the first take (the panel calls it when it mounts), so a
 * take does not start while its audio context is still starting: the recorder drops the picture
 * it cannot pair with sound.
 */
export function prepareRecordingAudio(): RecordingAudio | null {
  try {
    audio ??= new RecordingAudio(getAudioEngine());
  } catch (error) {
    console.warn('[gravar] sem som na gravação:', error);
  }
  return audio;
}

function audioTrack(): MediaStreamTrack | null {
  return prepareRecordingAudio()?.track()?.clone() ?? null;
}

class Take {
  readonly id = makeRecordId(5);
  private readonly index = new WebmIndex();
  private readonly sink: Promise<TakeSink>;
  private chain: Promise<void> = Promise.resolve();
  private readonly startedAt = performance.now();
  private endedAt = 0;
  private timer: ReturnType<typeof setInterval> | null = null;
  private writeError: unknown = null;
  private advancedAt = 0; // when the recorder's output last moved forward in time

  constructor(
    private readonly recorder: MediaRecorder,
    private readonly stream: MediaStream,
  ) {
    this.sink = openSink(this.id);
    recorder.ondataavailable = (e) => {
      if (e.data && e.data.size > 0) this.take(e.data);
    };
    recorder.onstop = () => void this.finish();
    recorder.onerror = (e) => this.endBy((e as unknown as { error?: Error }).error?.message || 'erro do gravador');
    for (const track of stream.getVideoTracks())
      track.addEventListener('ended', () => this.endBy('a imagem da mesa deixou de chegar'));
  }

  start(): void {
    this.recorder.start(SLICE_MS);
    this.timer = setInterval(
      () => useStore.getState().setRecordElapsed(performance.now() - this.startedAt),
      ELAPSED_MS,
    );
  }

  /**
   * Ends the take by the operator's hand or by itself; the recorder's stop event finishes it.
   * A loaded machine's encoder runs seconds behind the picture (more at the first frames and at
   * large sizes), and stopping the recorder drops what it still holds: the recorder is stopped
   * once what it wrote passes the stop instant, while its output keeps advancing, so the take
   * keeps its last seconds; what it delivers past that instant is cut from the file. `now` stops
   * at once (the page is going).
   */
  stop(now = false): void {
    if (!this.endedAt) {
      this.endedAt = performance.now();
      this.index.cutAt(this.endedAt - this.startedAt);
      if (this.timer !== null) clearInterval(this.timer);
      this.timer = null;
      if (current === this) {
        current = null;
        useStore.setState({ recording: false, recordElapsed: 0 });
      }
    }
    const caughtUp = () => this.index.broken || this.index.reachedCut;
    const t = performance.now();
    const starting = this.advancedAt === 0;
    const idle = !starting && t - Math.max(this.endedAt, this.advancedAt) >= CATCH_UP_IDLE_MS;
    const waiting = !idle && t - this.endedAt < CATCH_UP_MAX_MS;
    if (!now && !caughtUp() && waiting && this.recorder.state === 'recording') {
      setTimeout(() => this.stop(), 100);
      return;
    }
    try {
      if (this.recorder.state !== 'inactive') this.recorder.stop();
      else void this.finish();
    } catch {
      void this.finish();
    }
  }

  private endBy(why: string): void {
    if (this.endedAt) return;
    say(stoppedBy(why));
    this.stop(true);
  }

  private take(data: Blob): void {
    // read at once and follow in order, not behind the writes: the stop waits on what the
    // recorder delivered, however slow the file is
    const read = data.arrayBuffer();
    this.chain = this.chain.then(async () => {
      if (this.writeError) return;
      try {
        const before = this.index.lastBlockTime;
        const parts = this.index.feed(new Uint8Array(await read));
        if (this.index.lastBlockTime > before) this.advancedAt = performance.now();
        if (current === this) useRecordingStatus.setState({ fps: Math.round(this.index.videoRate) });
        if (parts.length) (await this.sink).write(parts).catch((error) => this.failWrite(error));
      } catch (error) {
        this.failWrite(error);
      }
    });
  }

  private failWrite(error: unknown): void {
    if (this.writeError) return;
    this.writeError = error;
    this.endBy(error instanceof Error ? error.message : String(error));
  }

  private finishing = false;
  private async finish(): Promise<void> {
    if (this.finishing) return;
    this.finishing = true;
    useRecordingStatus.setState((s) => ({ saving: s.saving + 1 }));
    try {
      if (!this.endedAt) this.endedAt = performance.now();
      this.stream.getTracks().forEach((t) => t.stop());
      holdCanvasSize(TAKE_HOLD, false);
      // the stop event comes after the last slice; wait until every slice is stored
      await new Promise((r) => setTimeout(r, 0));
      await this.chain;
      const sink = await this.sink;
      // a head with no frame after it (or not even a whole head) is no take
      const nothing = !this.index.broken && !this.index.hasBlocks;
      const held = nothing ? [] : this.index.flush();
      // also waits for every write queued before: the head is made from the stored size
      await sink.write(held.length && !this.writeError ? held : []).catch(() => {});
      if (nothing) {
        await sink.abandon();
        say(NOTHING_RECORDED);
        return;
      }
      // a recorder that never caught up with the press (it stalled, or the page is going) ends
      // at its last block
      const duration = this.index.reachedCut ? this.endedAt - this.startedAt : this.index.lastBlockTime;
      let head: Uint8Array | null = null;
      let cues: Uint8Array | null = null;
      if (this.index.headReady && !this.index.broken && !this.writeError) {
        cues = this.index.cuesElement();
        head = this.index.finishedHead(sink.size, Math.max(duration, 1));
      }
      const end = new Date();
      const name = `Gravação ${end.toLocaleTimeString('pt-BR', { hour: '2-digit', minute: '2-digit', second: '2-digit' })}`;
      // the title keeps the clock's colons; the file does not (FAT and exFAT refuse them)
      const done = await sink.finish(head, cues, `${name.replace(/:/g, '-')}.webm`);
      const entry: TakeEntry = {
        id: this.id,
        name,
        url: done.url,
        size: done.size,
        duration,
        createdAt: end.getTime(),
        path: done.path,
        fileName: done.fileName,
      };
      useStore.getState().addRecording(entry);
    } catch (error) {
      console.warn('[gravar] a gravação não pôde ser concluída:', error);
      say(`Não consegui concluir a gravação: ${error instanceof Error ? error.message : String(error)}`);
    } finally {
      useRecordingStatus.setState((s) => ({ saving: s.saving - 1 }));
    }
  }
}

let current: Take | null = null;

/** Starts a take of the desk canvas; a second press while one runs does nothing. */
export function startRecording(): void {
  if (current) return;
  const canvas = engineHolder.current?.getCanvas();
  if (!canvas || typeof canvas.captureStream !== 'function') return;
  let stream: MediaStream;
  let recorder: MediaRecorder;
  // the take keeps the output's size from its first frame to its last
  holdCanvasSize(TAKE_HOLD, true);
  try {
    stream = canvas.captureStream(RECORD_FPS);
    const sound = audioTrack();
    if (sound) stream.addTrack(sound);
    try {
      recorder = new MediaRecorder(stream, { mimeType: chooseType(), videoBitsPerSecond: VIDEO_BITS });
    } catch {
      recorder = new MediaRecorder(stream);
    }
  } catch (error) {
    console.warn('[gravar] gravador indisponível:', error);
    holdCanvasSize(TAKE_HOLD, false);
    say(START_FAILED);
    return;
  }
  const take = new Take(recorder, stream);
  try {
    take.start();
  } catch (error) {
    console.warn('[gravar] o gravador não começou:', error);
    stream.getTracks().forEach((t) => t.stop());
    holdCanvasSize(TAKE_HOLD, false);
    say(START_FAILED);
    return;
  }
  current = take;
  say('');
  useRecordingStatus.setState({ fps: 0 });
  useStore.setState({ recording: true, recordElapsed: 0 });
}

export function stopRecording(): void {
  current?.stop();
}

/** Releases a take: its object URL, and its file in Downloads when it has one. */
export function discardTake(entry: TakeEntry): void {
  useStore.getState().deleteRecording(entry.id);
  if (entry.fileName) void discardTakeFile(entry.fileName);
}

// Closing the desk with a take running asks first; leaving anyway stops the recorder.
if (typeof window !== 'undefined') {
  window.addEventListener('beforeunload', (e) => {
    if (!current) return;
    e.preventDefault();
    e.returnValue = '';
  });
  window.addEventListener('pagehide', () => current?.stop(true));
}
