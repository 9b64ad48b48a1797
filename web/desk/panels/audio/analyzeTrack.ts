// "Analisar com IA": measure the track, ask the suggestion service, fall back to the heuristic.
import { useStore } from '../../../shared/store';
import { extractFeatures } from '../../../visual/audio/analysis/extractFeatures';
import { heuristicAnalysis } from '../../../visual/live/heuristic';
import { askService } from './suggestionService';

export const UNREADABLE_TRACK = 'Não consegui ler a faixa.';

export async function analyzeTrack(url: string): Promise<void> {
  const store = useStore.getState();
  store.setAiAnalyzing(true);
  store.setAiError(null);
  let features;
  try {
    features = await extractFeatures(url);
  } catch (error) {
    console.warn('[onAnalyze] não consegui ler a faixa:', error);
    store.setAiError(UNREADABLE_TRACK);
    store.setAiAnalyzing(false);
    return;
  }
  try {
    store.setAiResult(await askService(features));
  } catch (error) {
    console.warn('[onAnalyze] análise no servidor falhou, usando heurística local:', error);
    store.setAiResult(heuristicAnalysis(features));
  }
  store.setAiAnalyzing(false);
}
