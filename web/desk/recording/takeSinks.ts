// Where a take's bytes go while it records. Inside the program they are appended to a file in
// Downloads as they come, so a long take keeps the page's memory flat and a crash keeps what
// was recorded; in a plain browser they are kept in memory as the recorder's own slices.
import {
  gravacaoAbrir,
  gravacaoAnexar,
  gravacaoConcluir,
  gravacaoDescartar,
  gravacaoEscrever,
  noApp,
} from '../../shared/desktop';

export interface FinishedTake {
  url: string; // an object URL of the video (memory takes), or "" for a file in Downloads
  path: string | null; // the file in Downloads
  fileName: string | null;
  size: number;
}

export interface TakeSink {
  /** Queues bytes in order; resolves when they are stored. Rejects once a write failed. */
  write(parts: Uint8Array[]): Promise<void>;
  /** Writes the finished head over the first bytes, appends the cues and closes the take. */
  finish(head: Uint8Array | null, cues: Uint8Array | null, finalName: string): Promise<FinishedTake>;
  /** The bytes stored so far. */
  readonly size: number;
  /** Drops the take's bytes (its file too); resolves once they are gone. */
  abandon(): Promise<void>;
}

// One bridge call carries at most this much (the native side refuses more).
const MAX_PIECE = 4 * 1024 * 1024;

function base64(blob: Blob): Promise<string> {
  return new Promise((ok, fail) => {
    const reader = new FileReader();
    reader.onload = () => {
      const url = String(reader.result);
      ok(url.slice(url.indexOf(',') + 1));
    };
    reader.onerror = () => fail(reader.error);
    reader.readAsDataURL(blob);
  });
}

class FileSink implements TakeSink {
  size = 0;
  private queue: Promise<void> = Promise.resolve();
  private failed: Error | null = null;

  constructor(private readonly name: string) {}

  write(parts: Uint8Array[]): Promise<void> {
    const blob = new Blob(parts as BlobPart[]);
    this.queue = this.queue.then(async () => {
      if (this.failed) throw this.failed;
      for (let at = 0; at < blob.size; at += MAX_PIECE) {
        const size = await gravacaoAnexar(this.name, await base64(blob.slice(at, at + MAX_PIECE)));
        if (size === null) throw (this.failed = new Error('não consegui gravar na pasta Downloads'));
        this.size = size;
      }
    });
    return this.queue;
  }

  async finish(head: Uint8Array | null, cues: Uint8Array | null, finalName: string): Promise<FinishedTake> {
    await this.queue.catch(() => {}); // what was written before a failure is still the take
    if (head && cues) {
      const before = this.size;
      const withCues = await gravacaoEscrever(this.name, before, await base64(new Blob([cues as BlobPart])));
      if (withCues !== null) {
        this.size = withCues;
        await gravacaoEscrever(this.name, 0, await base64(new Blob([head as BlobPart])));
      }
    }
    const path = await gravacaoConcluir(this.name, finalName);
    if (path === null) return { url: '', path: null, fileName: null, size: this.size };
    return { url: '', path, fileName: path.slice(path.lastIndexOf('/') + 1), size: this.size };
  }

  async abandon(): Promise<void> {
    await this.queue.catch(() => {});
    await gravacaoDescartar(this.name);
  }
}

class MemorySink implements TakeSink {
  size = 0;
  private blobs: Blob[] = [];

  async write(parts: Uint8Array[]): Promise<void> {
    const blob = new Blob(parts as BlobPart[]);
    this.blobs.push(blob);
    this.size += blob.size;
  }

  async finish(head: Uint8Array | null, cues: Uint8Array | null): Promise<FinishedTake> {
    let blobs = this.blobs;
    if (head && cues && blobs.length)
      blobs = [
        new Blob([head as BlobPart]),
        blobs[0].slice(head.length),
        ...blobs.slice(1),
        new Blob([cues as BlobPart]),
      ];
    const video = new Blob(blobs, { type: 'video/webm' });
    this.blobs = [];
    return { url: URL.createObjectURL(video), path: null, fileName: null, size: video.size };
  }

  async abandon(): Promise<void> {
    this.blobs = [];
  }
}

/** A sink for a new take: a file in Downloads inside the program, memory elsewhere or when the file cannot be made. */
export async function openSink(id: string): Promise<TakeSink> {
  if (noApp()) {
    const name = `prismotron-gravacao-${id}.webm`;
    if ((await gravacaoAbrir(name)) !== null) return new FileSink(name);
  }
  return new MemorySink();
}

export const discardTakeFile = (fileName: string) => gravacaoDescartar(fileName);
