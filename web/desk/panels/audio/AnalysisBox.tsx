// "Analisar com IA": the suggestion for the imported track, and "Aplicar".
import { useStore } from '../../../shared/store';
import { presetName } from '../../../visual/catalog';
import type { Suggestion } from '../../../visual/live/heuristic';
import { analyzeTrack } from './analyzeTrack';

export function AnalysisBox() {
  const analyzing = useStore((s) => s.aiAnalyzing);
  const error = useStore((s) => s.aiError);
  const result = useStore((s) => s.aiResult) as Suggestion | null;
  const url = useStore((s) => s.audioFileUrl);
  return (
    <div className="audio-analise">
      <button type="button" className="audio-botao" disabled={analyzing} onClick={() => url && void analyzeTrack(url)}>
        {analyzing ? (
          <>
            <span className="girando" aria-hidden>
              ◌
            </span>{' '}
            Analisando faixa…
          </>
        ) : (
          <>
            <span aria-hidden>✨</span> Analisar com IA
          </>
        )}
      </button>
      {error && <p className="audio-msg audio-aviso audio-erro-analise">{error}</p>}
      {result && !analyzing && (
        <div className="audio-sugestao">
          <div>
            <strong>Sugestão</strong>
            <span className={result.source === 'ai' ? 'audio-selo' : 'audio-selo audio-selo-heuristico'}>
              {result.source === 'ai' ? 'IA' : 'Heurístico'}
            </span>
          </div>
          <div className="audio-sugestao-efeito">{presetName(String(result.preset))}</div>
          <p className="audio-msg">{result.reasoning}</p>
          <button
            type="button"
            onClick={() => {
              const s = useStore.getState();
              s.setPreset(result.preset);
              s.setParams(result.params);
            }}
          >
            Aplicar
          </button>
        </div>
      )}
    </div>
  );
}
