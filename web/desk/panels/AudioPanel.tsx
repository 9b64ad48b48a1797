// "Áudio": the sound source, the captured application, start and stop, the interfaces, the
// track and its analysis, the gain, the level meters and the spectrum waterfall.
import { useEffect, useRef, useState } from 'react';
import { SENSITIVITY_MAX, SENSITIVITY_MIN } from '../../shared/controlLimits';
import { audioApps, audioAtual, audioCapturar, noApp } from '../../shared/desktop';
import { useStore } from '../../shared/store';
import { AppPicker, type PickerState } from './audio/AppPicker';
import './audio/audio.css';
import { InterfaceBox } from './audio/InterfaceBox';
import { LiveBox } from './audio/LiveBox';
import { Meters } from './audio/Meters';
import { statusLine } from './audio/statusLine';
import { Transport } from './audio/Transport';
import { Waterfall } from './audio/Waterfall';
import { Panel, Slider } from './Panel';
import { alternarAudio, startEngineNow } from './audio/alternarAudio';

const SOURCES: [string, string][] = [
  ['mic', 'Mic'],
  ['system', 'Sistema'],
  ['file', 'Trilha'],
  ['demo', 'Demo'],
];

// The picker's list and the captured application, read from the native side each time the
// picker is shown, when audio starts, and when the captured sound stops arriving.
function usePicker(shown: boolean): [PickerState, (id: string) => void] {
  const [state, setState] = useState<PickerState>({ apps: [], chosen: null, error: '' });
  const started = useStore((s) => s.audioStarted);
  const problem = useStore((s) => s.audioProblem);
  useEffect(() => {
    if (!shown) return;
    // stopping ends the native capture: nothing is captured any more
    if (!started) setState((p) => ({ ...p, chosen: null }));
    let live = true;
    void (async () => {
      let apps: PickerState['apps'] = [];
      let error = '';
      try {
        apps = await audioApps();
      } catch (e) {
        error = String(e) || 'erro';
      }
      const current = started ? await audioAtual() : null;
      if (live) setState({ apps, error, chosen: current });
    })();
    return () => {
      live = false;
    };
  }, [shown, started, problem]);
  const choose = (id: string) => {
    setState((p) => ({ ...p, error: '' }));
    audioCapturar(id).then(
      () => setState((p) => ({ ...p, chosen: id })),
      (e) => setState((p) => ({ ...p, error: String(e) || 'erro' })),
    );
  };
  return [state, choose];
}

export function AudioPanel() {
  const started = useStore((s) => s.audioStarted);
  const source = useStore((s) => s.audioSource);
  const demoActive = useStore((s) => s.demoActive);
  const problem = useStore((s) => s.audioProblem);
  const fileName = useStore((s) => s.audioFileName);
  const fileUrl = useStore((s) => s.audioFileUrl);
  const sensitivity = useStore((s) => s.sensitivity);
  const reactivity = useStore((s) => s.params.reactivity);
  const chooser = useRef<HTMLInputElement>(null);
  const insideProgram = noApp();
  const pickerShown = source === 'system' && insideProgram;
  const [picker, choose] = usePicker(pickerShown);

  const pickSource = (id: string) => {
    const s = useStore.getState();
    // Without a track "Trilha" only opens the chooser: the file, once chosen, switches the
    // source. A cancelled chooser leaves the source as it was, rather than lighting "Trilha"
    // while the beat stands in for a missing track.
    if (id === 'file' && !s.audioFileUrl) {
      chooser.current?.click();
      return;
    }
    s.setAudioSource(id);
    if (s.audioStarted) startEngineNow();
  };
  const status = statusLine({
    started,
    source,
    hasTrack: !!fileUrl,
    demoActive,
    insideProgram,
    chosenApp: picker.chosen,
    appError: !!picker.error,
    problem,
  });

  return (
    <Panel id="audio" title="Áudio" summary={started ? `ao vivo · ${source}` : 'parado — ligue a fonte de som'}>
      <input
        ref={chooser}
        type="file"
        accept="audio/*"
        hidden
        aria-label="Arquivo de música"
        onChange={(e) => {
          const file = e.target.files?.[0];
          e.target.value = ''; // the same file can be picked again
          if (!file) return;
          const s = useStore.getState();
          s.setAudioFile(file.name, URL.createObjectURL(file));
          s.setAudioStarted(true);
        }}
      />
      <button
        type="button"
        className="audio-botao"
        title="Importar mp3/wav para o modo DJ"
        onClick={() => chooser.current?.click()}
      >
        {fileUrl ? 'Trocar faixa' : 'Importar música (mp3/wav)'}
      </button>
      {fileUrl && <p className="audio-faixa">🎵 {fileName}</p>}

      <div className="audio-fontes" role="group" aria-label="Fonte de áudio">
        {SOURCES.map(([id, label]) => (
          <button
            key={id}
            type="button"
            title={`Fonte: ${label}`}
            aria-pressed={source === id}
            onClick={() => pickSource(id)}
          >
            {label}
          </button>
        ))}
      </div>

      {pickerShown && <AppPicker state={picker} onChoose={choose} />}

      <button
        type="button"
        className={started ? 'audio-botao audio-destrutivo' : 'audio-botao audio-iniciar-parar'}
        onClick={alternarAudio}
      >
        {started ? 'Parar áudio' : 'Iniciar áudio'}
      </button>

      <LiveBox />
      <InterfaceBox />
      {source === 'file' && fileUrl && <Transport />}

      <p className={status.warn ? 'audio-status audio-aviso' : 'audio-status'} role="status">
        {status.text}
      </p>

      <div className="audio-caixa">
        <div className="audio-caixa-topo">Ganho da entrada</div>
        <Slider
          label="Sensibilidade"
          value={sensitivity}
          min={SENSITIVITY_MIN}
          max={SENSITIVITY_MAX}
          step={0.05}
          format={(v) => `${v.toFixed(2)}x`}
          onChange={(v) => useStore.getState().setSensitivity(v)}
        />
        <Slider
          label="Reatividade ao som"
          value={reactivity}
          min={0}
          max={1}
          step={0.01}
          format={(v) => v.toFixed(2)}
          onChange={(v) => useStore.getState().setParam('reactivity', v)}
        />
      </div>

      <Meters />
      <Waterfall />
    </Panel>
  );
}
