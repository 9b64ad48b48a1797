// Hands the page's camera to the remote state: phone commands switch it on and off, a phone's
// video is installed in it, and the desk republishes whenever the stream starts or stops. The
// store reaches it too: removing the last camera layer stops the stream, and a scene's camera
// layer comes back only while a camera stream runs.
import { notifyCameraChanged, registerCameraControl } from '../shared/remote/cameraControl';
import { IDLE_DEVICE_PORTS, useStore } from '../shared/store';
import { getAudioEngine } from '../visual/audio/audioEngineHolder';
import {
  isCameraOn,
  cameraHolder,
  liveCameraOrigin,
  switchCameraOff,
  installStream,
  switchCameraOn,
  listCameras,
} from './pageCamera';
import { releaseStream } from '../visual/media/cameraHolder';

/** Connects the page's camera and audio engine to the store and the remote state; returns the undo. */
export function installDeviceControl(): () => void {
  let openings = 0;
  registerCameraControl({
    async ligarCamera(deviceId) {
      openings++;
      try {
        return (await switchCameraOn(deviceId === 'default' ? null : deviceId)) ?? true;
      } finally {
        openings--;
      }
    },
    desligarCamera: switchCameraOff,
    pararCamera: releaseStream,
    instalarStream: (stream, origem) => installStream(stream, null, origem),
    listarCameras: listCameras,
    cameraEstaLigada: isCameraOn,
    cameraNoAr: liveCameraOrigin,
    ligando: () => openings > 0,
  });
  const unlisten = cameraHolder.listen(notifyCameraChanged);
  useStore.setState({
    releaseCamera: releaseStream,
    isCameraLive: isCameraOn,
    toggleAudioPlay: () => getAudioEngine().togglePlay(),
  });
  return () => {
    useStore.setState(IDLE_DEVICE_PORTS);
    unlisten();
    registerCameraControl(null);
  };
}
