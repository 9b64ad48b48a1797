// "Entrada ao vivo": the webcam or HDMI/USB capture device as a camera layer.
import { useEffect, useRef, useState } from 'react';
import { useStore } from '../../shared/store';
import { MAX_LAYERS } from '../../model/layers';
import {
  isCameraOn,
  cameraHolder,
  liveCameraOrigin,
  switchCameraOn,
  listCameras,
  releaseCameraWithoutLayer,
} from '../../wiring/pageCamera';

type Status = 'idle' | 'connecting' | 'live' | 'error';

const BOX_ERRORS: Record<string, string> = {
  'Permissão negada. Autorize a câmera no navegador — na primeira vez isso é feito no computador.':
    'Permita o acesso à câmera para usar a capturadora.',
  'Nenhuma câmera encontrada.': 'Nenhuma câmera ou capturadora foi encontrada.',
};

/** The box's own wording of a camera error. */
export function boxError(text: string): string {
  return BOX_ERRORS[text] ?? text;
}

export function CameraBox() {
  const layers = useStore((s) => s.layers);
  const deviceId = useStore((s) => s.videoDeviceId);
  const devices = useStore((s) => s.videoDevices);
  const setVideoDeviceId = useStore((s) => s.setVideoDeviceId);
  const setVideoDevices = useStore((s) => s.setVideoDevices);
  const [status, setStatus] = useState<Status>('idle');
  const [error, setError] = useState<string | null>(null);
  const [, bump] = useState(0);
  const listed = useRef(false);
  const cameraLayer = layers.find((l) => l.kind === 'camera');
  const hasCamera = !!cameraLayer;

  useEffect(() => cameraHolder.listen(() => bump((n) => n + 1)), []);

  const refresh = async () => {
    setVideoDevices(await listCameras());
  };
  const firstOpen = () => {
    if (listed.current) return;
    listed.current = true;
    void refresh();
    navigator.mediaDevices?.addEventListener?.('devicechange', () => void refresh());
  };

  const connect = async (id: string) => {
    setStatus('connecting');
    setError(null);
    const err = await switchCameraOn(id === 'default' ? null : id, (msg) => {
      setStatus('error');
      setError(msg);
    });
    if (err) {
      setStatus('error');
      setError(boxError(err));
    } else setStatus('live');
  };

  // a change of device while the camera layer is on re-acquires the stream
  const enabledCamera = !!cameraLayer?.enabled;
  const lastDevice = useRef(deviceId);
  useEffect(() => {
    if (lastDevice.current === deviceId) return;
    lastDevice.current = deviceId;
    if (enabledCamera) void connect(deviceId).then(() => releaseCameraWithoutLayer());
  }, [deviceId, enabledCamera]);

  const live = hasCamera && isCameraOn() && liveCameraOrigin() !== null;
  const chip =
    status === 'connecting' ? 'Conectando' : live ? 'Ao vivo' : status === 'error' ? 'Sem sinal' : 'Desligada';
  return (
    <div className="camera-caixa" data-camera>
      <div className="camera-topo">
        <div>
          <strong>Entrada ao vivo</strong>
          <small>Capturadora HDMI / USB</small>
        </div>
        <span className={`chip chip-${live ? 'vivo' : status}`}>{chip}</span>
      </div>
      <div className="camera-linha">
        <select
          aria-label="Câmera padrão"
          value={deviceId}
          onFocus={firstOpen}
          onMouseDown={firstOpen}
          onChange={(e) => setVideoDeviceId(e.target.value)}
        >
          <option value="default">Câmera padrão do sistema</option>
          {devices.map((d) => (
            <option key={d.deviceId} value={d.deviceId}>
              {d.label}
            </option>
          ))}
        </select>
        <button
          title="Atualizar lista de câmeras"
          aria-label="Atualizar lista de câmeras"
          onClick={() => void refresh()}
        >
          ↻
        </button>
      </div>
      <button
        className="camera-conectar"
        title="Usar webcam ou capturadora USB HDMI como camada visual, sem áudio"
        disabled={status === 'connecting' || (!hasCamera && layers.length >= MAX_LAYERS)}
        onClick={() => void connect(deviceId)}
      >
        {hasCamera ? 'Reconectar sinal' : 'Conectar câmera'}
      </button>
      {error ? (
        <p role="alert" className="alerta">
          {error}
        </p>
      ) : (
        <p className="dica">A capturadora aparece como câmera. O áudio continua separado no painel de Áudio.</p>
      )}
    </div>
  );
}
