// The page's one camera stream (a webcam, a capture device, or a phone's video) and where it
// came from. Every camera layer and the rack's mixer show this stream; renderers listen so
// that they re-point their camera videos the moment it changes.

export interface CameraHolderState {
  stream: MediaStream | null;
  /** A device id, "default", or "celular" for a phone's video. */
  origin: string | null;
}

const state: CameraHolderState = { stream: null, origin: null };
const listeners = new Set<() => void>();

export const INTERRUPTED = 'O sinal da câmera foi interrompido. Reconecte a capturadora.';

export const cameraHolder = {
  get stream(): MediaStream | null {
    return state.stream;
  },
  get origin(): string | null {
    return state.origin;
  },
  /** Called after every change of the stream; returns the unsubscribe function. */
  listen(fn: () => void): () => void {
    listeners.add(fn);
    return () => listeners.delete(fn);
  },
};

function live(stream: MediaStream | null): boolean {
  return !!stream && stream.getVideoTracks().some((t) => t.readyState === 'live');
}

function stopTracks(stream: MediaStream | null): void {
  stream?.getTracks().forEach((t) => t.stop());
}

/**
 * Installs `stream` as the page's camera: the previous stream stops, renderers re-point their
 * camera videos, and the end of the video track is reported once through `onError`.
 */
export function installStream(
  stream: MediaStream,
  onError: ((msg: string) => void) | null | undefined,
  origin: string,
): void {
  if (state.stream && state.stream !== stream) stopTracks(state.stream);
  state.stream = stream;
  state.origin = origin;
  const track = stream.getVideoTracks()[0];
  if (track && onError) {
    let told = false;
    track.addEventListener('ended', () => {
      // a stream replaced on purpose is not an interruption
      if (told || state.stream !== stream) return;
      told = true;
      onError(INTERRUPTED);
    });
  }
  listeners.forEach((fn) => fn());
}

/** Stops and forgets the stream (camera layers are removed by the caller). */
export function releaseStream(): void {
  const had = state.stream;
  state.stream = null;
  state.origin = null;
  stopTracks(had);
  if (had) listeners.forEach((fn) => fn());
}

export function isCameraOn(): boolean {
  return live(state.stream);
}

/** The origin of a live stream, or null. */
export function liveCameraOrigin(): string | null {
  return live(state.stream) ? state.origin : null;
}
