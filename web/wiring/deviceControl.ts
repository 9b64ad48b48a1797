// Hands the page's camera to the remote state: phone commands switch it on and off, a phone's
// video is installed in it, and the desk republishes whenever the stream starts or stops. The
// store reaches it too: removing the last camera layer stops the stream, and a scene's camera
// layer comes back only while a camera stream runs.
import { avisarCamera, registrarCamera } from '../shared/remote/camera';
import { IDLE_DEVICE_PORTS, useStore } from '../shared/store';
import { getAudioEngine } from '../visual/audio/audioEngineHolder';
import {
  cameraEstaLigada,
  cameraHolder,
  cameraNoAr,
  desligarCamera,
  instalarStream,
  ligarCamera,
  listarCameras,
} from './pageCamera';
import { soltarStream } from '../visual/media/cameraHolder';

/** Connects the page's camera and audio engine to the store and the remote state; returns the undo. */
export function installDeviceControl(): () => void {
  let openings = 0;
  registrarCamera({
    async ligarCamera(deviceId) {
      openings++;
      try {
        return (await ligarCamera(deviceId === 'default' ? null : deviceId)) ?? true;
      } finally {
        openings--;
      }
    },
    desligarCamera,
    pararCamera: soltarStream,
    instalarStream: (stream, origem) => instalarStream(stream, null, origem),
    listarCameras,
    cameraEstaLigada,
    cameraNoAr,
    ligando: () => openings > 0,
  });
  const unlisten = cameraHolder.listen(avisarCamera);
  useStore.setState({
    releaseCamera: soltarStream,
    isCameraLive: cameraEstaLigada,
    toggleAudioPlay: () => getAudioEngine().togglePlay(),
  });
  return () => {
    useStore.setState(IDLE_DEVICE_PORTS);
    unlisten();
    registrarCamera(null);
  };
}
