// The desk's own "Palco" mode: its canvas over the whole screen, as the audience would see it.
import { useEffect, useState } from 'react';
import { noApp } from '../shared/desktop';
import { useStore } from '../shared/store';
import { alternarSegundaTela, ouvirSegundaTela, segundaTelaAberta } from './segundaTela';

function typing(t: EventTarget | null): boolean {
  const el = t as HTMLElement | null;
  if (!el) return false;
  if (el.isContentEditable || el.tagName === 'TEXTAREA' || el.tagName === 'SELECT') return true;
  return el.tagName === 'INPUT' && !['range', 'checkbox', 'button', 'radio', 'color'].includes((el as HTMLInputElement).type);
}

/** F enters or leaves Palco mode; Escape or leaving the browser's full screen ends it. */
export function usePalcoMode(): void {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.ctrlKey || e.metaKey || e.altKey || typing(e.target)) return;
      const s = useStore.getState();
      if (e.key.toLowerCase() === 'f') s.setFullscreen(!s.fullscreen);
      else if (e.key === 'Escape' && s.fullscreen) s.setFullscreen(false);
    };
    const onFullscreen = () => {
      if (!document.fullscreenElement && useStore.getState().fullscreen) useStore.getState().setFullscreen(false);
    };
    window.addEventListener('keydown', onKey);
    document.addEventListener('fullscreenchange', onFullscreen);
    return () => {
      window.removeEventListener('keydown', onKey);
      document.removeEventListener('fullscreenchange', onFullscreen);
    };
  }, []);
}

/** "Sair (Esc)" and the status chip, over the canvas while in Palco mode. */
export function PalcoChrome() {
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
  const [aberta, setAberta] = useState(segundaTelaAberta);
  useEffect(() => ouvirSegundaTela(setAberta), []);
  return aberta;
}

/** The header's output buttons. */
export function SaidaBotoes() {
  const palco = useStore((s) => s.fullscreen);
  const setFullscreen = useStore((s) => s.setFullscreen);
  const segunda = useSegundaTela();
  const noNavegador = !noApp();
  return (
    <div className="topo-acoes">
      <button title={palco ? 'Sair do modo palco' : 'Modo palco / projeção'} aria-pressed={palco} onClick={() => setFullscreen(!palco)}>
        {palco ? 'Sair' : 'Palco'}
      </button>
      {noNavegador && (
        <button title="Janela de saída para o projetor (2ª tela / telão)" aria-pressed={segunda} onClick={alternarSegundaTela}>
          2ª tela
        </button>
      )}
      {noNavegador && (
        <a href="/stage" target="_blank" rel="noopener" title="Tela limpa para projetor">
          Projetor
        </a>
      )}
    </div>
  );
}
