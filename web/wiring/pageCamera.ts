// Camera control used by the desk, the remote commands and the stage: acquiring a device as
// the shared camera together with its layer in the store, and switching both off.
import { useStore } from '../shared/store';
import { MAX_LAYERS } from '../model/layers';
import { cameraConstraints, cameraErrorText } from '../visual/media/cameraDevices';
import { cameraHolder, isCameraOn, installStream, releaseStream } from '../visual/media/cameraHolder';

export { isCameraOn, liveCameraOrigin, installStream, cameraHolder } from '../visual/media/cameraHolder';
export { cameraConstraints, cameraErrorText, listCameras, type CameraDevice } from '../visual/media/cameraDevices';

export const CAMERA_LAYER_REFUSED = 'Não há espaço para a camada da câmera: o limite é de 4 camadas.';

const hasCameraLayer = () => useStore.getState().layers.some((l) => l.kind === 'camera');

/**
 * Opens the camera `deviceId` (or the default one) as the shared stream and adds a camera
 * layer when there is none. Resolves to null when the camera is on, or to the error text.
 */
export async function switchCameraOn(
  deviceId?: string | null,
  onError?: (msg: string) => void,
): Promise<string | null> {
  const wanted = deviceId || 'default';
  if (isCameraOn() && hasCameraLayer() && (!deviceId || cameraHolder.origin === wanted)) return null;
  // no room for the layer: say so before holding a device the picture could not show
  if (!hasCameraLayer() && useStore.getState().layers.length >= MAX_LAYERS) return CAMERA_LAYER_REFUSED;
  let stream: MediaStream;
  try {
    stream = await navigator.mediaDevices.getUserMedia(cameraConstraints(deviceId));
  } catch (e) {
    return cameraErrorText(e);
  }
  installStream(stream, onError, wanted);
  if (!hasCameraLayer()) {
    useStore.getState().addCameraLayer();
    if (!hasCameraLayer()) {
      // the stack filled up while the device was opening
      releaseStream();
      return CAMERA_LAYER_REFUSED;
    }
  }
  return null;
}

/** Removes every camera layer and stops the stream. */
export function switchCameraOff(): void {
  const s = useStore.getState();
  const kept = s.layers.filter((l) => l.kind !== 'camera');
  if (kept.length !== s.layers.length && kept.length > 0) s.setLayers(kept);
  releaseStream();
}

/** Drops the stream when no camera layer is left (the layer went while a device was opening). */
export function releaseCameraWithoutLayer(): void {
  if (!hasCameraLayer()) releaseStream();
}
