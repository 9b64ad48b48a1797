// Camera control used by the desk, the remote commands and the stage: acquiring a device as
// the shared camera, listing devices, and switching the camera off.
import { useStore } from '../../shared/store';
import { MAX_LAYERS } from '../../model/layers';
import { cameraHolder, cameraEstaLigada, instalarStream, soltarStream } from './cameraHolder';

export { cameraEstaLigada, cameraNoAr, instalarStream, cameraHolder } from './cameraHolder';

export const CAMERA_LAYER_REFUSED = 'Não há espaço para a camada da câmera: o limite é de 4 camadas.';

const ERRORS = {
  permission: 'Permissão negada. Autorize a câmera no navegador — na primeira vez isso é feito no computador.',
  missing: 'Nenhuma câmera encontrada.',
  busy: 'A câmera está ocupada em outro aplicativo.',
  other: 'Não foi possível abrir o sinal. Confira a conexão HDMI/USB e tente novamente.',
};

export function cameraErrorText(e: unknown): string {
  const name = (e as { name?: string } | null)?.name ?? '';
  if (name === 'NotAllowedError' || name === 'SecurityError' || name === 'PermissionDeniedError')
    return ERRORS.permission;
  if (name === 'NotFoundError' || name === 'OverconstrainedError' || name === 'DevicesNotFoundError')
    return ERRORS.missing;
  if (name === 'NotReadableError' || name === 'TrackStartError' || name === 'AbortError') return ERRORS.busy;
  return ERRORS.other;
}

export function cameraConstraints(deviceId: string | null | undefined): MediaStreamConstraints {
  const video: MediaTrackConstraints = { width: { ideal: 1280 }, height: { ideal: 720 }, frameRate: { ideal: 30 } };
  if (deviceId && deviceId !== 'default') video.deviceId = { exact: deviceId };
  return { audio: false, video };
}

const hasCameraLayer = () => useStore.getState().layers.some((l) => l.kind === 'camera');

/**
 * Opens the camera `deviceId` (or the default one) as the shared stream and adds a camera
 * layer when there is none. Resolves to null when the camera is on, or to the error text.
 */
export async function ligarCamera(deviceId?: string | null, onError?: (msg: string) => void): Promise<string | null> {
  const wanted = deviceId || 'default';
  if (cameraEstaLigada() && hasCameraLayer() && (!deviceId || cameraHolder.origin === wanted)) return null;
  // no room for the layer: say so before holding a device the picture could not show
  if (!hasCameraLayer() && useStore.getState().layers.length >= MAX_LAYERS) return CAMERA_LAYER_REFUSED;
  let stream: MediaStream;
  try {
    stream = await navigator.mediaDevices.getUserMedia(cameraConstraints(deviceId));
  } catch (e) {
    return cameraErrorText(e);
  }
  instalarStream(stream, onError, wanted);
  if (!hasCameraLayer()) {
    useStore.getState().addCameraLayer();
    if (!hasCameraLayer()) {
      // the stack filled up while the device was opening
      soltarStream();
      return CAMERA_LAYER_REFUSED;
    }
  }
  return null;
}

/** Removes every camera layer and stops the stream. */
export function desligarCamera(): void {
  const s = useStore.getState();
  const kept = s.layers.filter((l) => l.kind !== 'camera');
  if (kept.length !== s.layers.length && kept.length > 0) s.setLayers(kept);
  soltarStream();
}

export interface CameraDevice {
  deviceId: string;
  label: string;
}

/** The video inputs, labelled "Câmera N" where the system gives no label. */
export async function listarCameras(): Promise<CameraDevice[]> {
  try {
    const all = await navigator.mediaDevices.enumerateDevices();
    return all
      .filter((d) => d.kind === 'videoinput')
      .map((d, i) => ({ deviceId: d.deviceId, label: d.label || `Câmera ${i + 1}` }));
  } catch {
    return [];
  }
}

/** Drops the stream when no camera layer is left (the layer went while a device was opening). */
export function soltarCameraSemCamada(): void {
  if (!hasCameraLayer()) soltarStream();
}
