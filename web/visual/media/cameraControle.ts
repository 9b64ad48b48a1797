// Hands the page's camera to the remote state: phone commands switch it on and off, a phone's
// video is installed in it, and the desk republishes whenever the stream starts or stops. Scenes
// ask it too: a scene's camera layer comes back only while a camera stream runs.
import { avisarCamera, registrarCamera } from '../../shared/remote/camera';
import { setCameraActiveProbe } from '../../shared/scenes/sceneActions';
import {
  cameraEstaLigada,
  cameraHolder,
  cameraNoAr,
  desligarCamera,
  instalarStream,
  ligarCamera,
  listarCameras,
} from './camera';
import { soltarStream } from './cameraHolder';

let aberturas = 0;

registrarCamera({
  async ligarCamera(deviceId) {
    aberturas++;
    try {
      return (await ligarCamera(deviceId === 'default' ? null : deviceId)) ?? true;
    } finally {
      aberturas--;
    }
  },
  desligarCamera,
  pararCamera: soltarStream,
  instalarStream: (stream, origem) => instalarStream(stream, null, origem),
  listarCameras,
  cameraEstaLigada,
  cameraNoAr,
  ligando: () => aberturas > 0,
});
cameraHolder.listen(avisarCamera);
setCameraActiveProbe(cameraEstaLigada);
