// "Interface de áudio": which input the microphone source opens and which output plays the track.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useStore } from '../../../shared/store';
import { getAudioEngine } from '../../../visual/audio/audioEngineHolder';

interface Device {
  id: string;
  label: string;
}
const DEFAULT_INPUT: Device = { id: 'default', label: 'Entrada padrão do sistema' };
const DEFAULT_OUTPUT: Device = { id: 'default', label: 'Saída padrão do sistema' };
export const OUTPUT_REFUSED = 'Seu navegador não aceitou trocar a saída. Use Chrome/Edge em HTTPS.';

const RAW_AUDIO = { echoCancellation: false, noiseSuppression: false, autoGainControl: false };

function named(devices: MediaDeviceInfo[], kind: MediaDeviceKind, prefix: string): Device[] {
  const all = devices.filter((d) => d.kind === kind);
  const out: Device[] = [];
  all.forEach((d, i) => {
    if (!d.deviceId || d.deviceId === 'default') return;
    out.push({ id: d.deviceId, label: d.label || `${prefix}${i + 1}` });
  });
  return out;
}

export function InterfaceBox() {
  const [inputs, setInputs] = useState<Device[]>([DEFAULT_INPUT]);
  const [outputs, setOutputs] = useState<Device[]>([DEFAULT_OUTPUT]);
  const [message, setMessage] = useState('');
  const [listing, setListing] = useState(false);
  const inputId = useStore((s) => s.audioInputDeviceId);
  const outputId = useStore((s) => s.audioOutputDeviceId);
  const alive = useRef(true);
  useEffect(() => () => void (alive.current = false), []);

  const list = useCallback(async (forced: boolean) => {
    const md = navigator.mediaDevices;
    if (!md || typeof md.enumerateDevices !== 'function') {
      setMessage('Este navegador não lista interfaces de áudio.');
      return;
    }
    setListing(true);
    let temp: MediaStream | null = null;
    try {
      if (forced) temp = await md.getUserMedia({ audio: RAW_AUDIO });
      const devices = await md.enumerateDevices();
      const ins = named(devices, 'audioinput', 'Entrada ');
      const outs = named(devices, 'audiooutput', 'Saída ');
      if (!alive.current) return;
      const canChoose = typeof (HTMLMediaElement.prototype as { setSinkId?: unknown }).setSinkId === 'function';
      setMessage(
        !canChoose
          ? 'Troca de saída direta não é suportada neste navegador; será usada a saída padrão do sistema.'
          : forced
            ? 'Interfaces atualizadas.'
            : ins.length === 0 && outs.length === 0
              ? 'Clique em atualizar para liberar os nomes das interfaces.'
              : '',
      );
      setInputs([DEFAULT_INPUT, ...ins]);
      setOutputs([DEFAULT_OUTPUT, ...outs]);
    } catch {
      if (alive.current) setMessage('Permissão de microfone negada ou interface indisponível.');
    } finally {
      temp?.getTracks().forEach((t) => t.stop());
      if (alive.current) setListing(false);
    }
  }, []);

  useEffect(() => {
    void list(false);
    const md = navigator.mediaDevices;
    const changed = () => void list(false);
    md?.addEventListener?.('devicechange', changed);
    return () => md?.removeEventListener?.('devicechange', changed);
  }, [list]);

  const chooseOutput = async (id: string) => {
    const s = useStore.getState();
    s.setAudioOutputDeviceId(id);
    if (!(s.audioStarted && s.audioSource === 'file' && s.audioFileUrl)) return;
    const ok = await getAudioEngine().setOutputDevice(id);
    if (!ok && id !== 'default' && alive.current) setMessage(OUTPUT_REFUSED);
  };

  return (
    <div className="audio-caixa audio-interfaces">
      <div className="audio-caixa-topo">
        <span>Interface de áudio</span>
        <button
          type="button"
          title="Atualizar interfaces"
          aria-label="Atualizar interfaces"
          disabled={listing}
          onClick={() => void list(true)}
        >
          <span className={listing ? 'girando' : undefined}>↻</span>
        </button>
      </div>
      <label htmlFor="audio-entrada">Entrada ao vivo</label>
      <select
        id="audio-entrada"
        value={inputId}
        onChange={(e) => useStore.getState().setAudioInputDeviceId(e.target.value)}
      >
        <option value="" disabled>
          Entrada
        </option>
        {inputs.map((d) => (
          <option key={d.id} value={d.id}>
            {d.label}
          </option>
        ))}
      </select>
      <label htmlFor="audio-saida">Saída da trilha</label>
      <select id="audio-saida" value={outputId} onChange={(e) => void chooseOutput(e.target.value)}>
        <option value="" disabled>
          Saída
        </option>
        {outputs.map((d) => (
          <option key={d.id} value={d.id}>
            {d.label}
          </option>
        ))}
      </select>
      {message && <p className="audio-msg">{message}</p>}
    </div>
  );
}
