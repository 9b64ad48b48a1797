// The desk's own "Palco" mode: its canvas over the whole screen, as the audience would see it.
import { useEffect, useState } from 'react';
import { insideProgram } from '../bridge/native';
import { useStore } from '../shared/store';
import { toggleSecondScreen, onSecondScreenChange, secondScreenOpen } from './secondScreen';

/** Leaving the browser's full screen by any other means (the window manager, the system's own key) ends Palco mode. */
export function usePerformanceMode(): void {
  useEffect(() => {
    const onFullscreen = () => {
      if (!document.fullscreenElement && useStore.getState().fullscreen) useStore.getState().setFullscreen(false);
    };
    document.addEventListener('fullscreenchange', onFullscreen);
    return () => document.removeEventListener('fullscreenchange', onFullscreen);
  }, []);
}

/** "Sair (Esc)" and the status chip, over the canvas while in Palco mode. */
export function PerformanceChrome() {
  const started = useStore((s) => s.audioStarted);
  const recording = useStore((s) => s.recording);
  const setFullscreen = useStore((s) => s.setFullscreen);
  return (
    <>
      <div className="palco-estado" role="status">
        <span className={started ? 'ao-vivo' : undefined}>{started ? 'AO VIVO' : 'áudio parado'}</span>
        {recording && <span className="rec">● REC</span>}
      </div>
      <button className="palco-sair" onClick={() => setFullscreen(false)}>
        Sair (Esc)
      </button>
    </>
  );
}

function useSegundaTela(): boolean {
  const [aberta, setAberta] = useState(secondScreenOpen);
  useEffect(() => onSecondScreenChange(setAberta), []);
  return aberta;
}

/** The header's output buttons: the second screen (in a browser) and the large Palco button. */
export function SaidaBotoes() {
  const palco = useStore((s) => s.fullscreen);
  const setFullscreen = useStore((s) => s.setFullscreen);
  const segunda = useSegundaTela();
  return (
    <div className="topo-saida" data-tour="saida">
      {!insideProgram() && (
        <button
          type="button"
          title="Janela de saída para o projetor (2ª tela / telão)"
          aria-pressed={segunda}
          onClick={toggleSecondScreen}
        >
          2ª tela
        </button>
      )}
      <button
        type="button"
        className="topo-palco"
        title={palco ? 'Sair do modo palco' : 'Modo palco / projeção'}
        aria-pressed={palco}
        onClick={() => setFullscreen(!palco)}
      >
        {palco ? 'Sair' : 'Palco'}
      </button>
    </div>
  );
}
