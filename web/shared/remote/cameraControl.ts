// The page's camera as the remote state sees it. The camera module registers its functions
// here when it loads; until then the page has no camera: switching on fails and the snapshot
// says the camera is off.
import type { VideoDevice } from '../store';

export interface CameraControl {
  /** Switches the camera on with a device id ("default" for the system's) and adds a camera layer; ok or an error text. */
  ligarCamera(deviceId?: string): Promise<true | string>;
  /** Removes every camera layer and stops the stream. */
  desligarCamera(): void;
  /** Stops the stream only (the projection window's layers follow the desk). */
  pararCamera(): void;
  /** Installs a received stream as the page's camera with its origin. */
  instalarStream(stream: MediaStream, origem: string): void;
  listarCameras(): Promise<VideoDevice[]>;
  cameraEstaLigada(): boolean;
  /** Origin of the live stream (device id, "default" or "celular"), or null. */
  cameraNoAr(): string | null;
  /** True while a switching-on is under way. */
  ligando(): boolean;
}

let controle: CameraControl | null = null;
const ouvintes = new Set<() => void>();

export function registerCameraControl(c: CameraControl | null): void {
  controle = c;
  notifyCameraChanged();
}

export function camera(): CameraControl | null {
  return controle;
}

/** The camera module calls this whenever the stream starts or stops, so the desk republishes. */
export function notifyCameraChanged(): void {
  for (const f of ouvintes) f();
}

export function onCameraChanged(f: () => void): () => void {
  ouvintes.add(f);
  return () => ouvintes.delete(f);
}

/**
 * A phone's video arrived (desk or projection window): it becomes the page's camera with the
 * origin "celular"; the desk also adds a camera layer (refused when one exists).
 */
export function videoDoCelularRecebido(
  papel: 'mesa' | 'espelho',
  stream: MediaStream,
  addCameraLayer: () => void,
): void {
  const cam = controle;
  if (!cam) return;
  cam.instalarStream(stream, 'celular');
  if (papel === 'mesa') addCameraLayer();
  notifyCameraChanged();
}

/** A phone's video was lost: the desk drops its camera layers, the projection only the stream. */
export function videoDoCelularPerdido(papel: 'mesa' | 'espelho'): void {
  const cam = controle;
  if (!cam || cam.cameraNoAr() !== 'celular') return;
  if (papel === 'mesa') cam.desligarCamera();
  else cam.pararCamera();
  notifyCameraChanged();
}
