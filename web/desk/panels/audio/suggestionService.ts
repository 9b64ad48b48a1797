// The optional suggestion service on the page's own origin. Its answer is read like an import:
// anything but an object naming a known effect with numeric parameters is refused, and the
// caller falls back to the heuristic.
import { COLOR_PALETTES, DEFAULT_PARAMS, PRESETS, type ShowParams } from '../../../shared/store';
import type { Suggestion, TrackFeatures } from '../../../visual/live/heuristic';

export const SERVICE_PATH = '/api/analyze-track';
export const SERVICE_TIMEOUT_MS = 8000;

export function readSuggestion(answer: unknown): Suggestion {
  if (!answer || typeof answer !== 'object' || Array.isArray(answer)) throw new Error('resposta não é um objeto');
  const a = answer as Record<string, unknown>;
  if (typeof a.preset !== 'string' || !PRESETS.some((p) => p.id === a.preset))
    throw new Error(`efeito desconhecido: ${String(a.preset)}`);
  if (!a.params || typeof a.params !== 'object' || Array.isArray(a.params)) throw new Error('parâmetros ausentes');
  const params: Partial<ShowParams> = {};
  for (const [key, value] of Object.entries(a.params as Record<string, unknown>)) {
    if (!(key in DEFAULT_PARAMS)) continue; // a key of no parameter is left out
    if (key === 'colorMode') {
      if (typeof value !== 'string' || !COLOR_PALETTES.some((p) => p.id === value))
        throw new Error(`modo de cor desconhecido: ${String(value)}`);
      params.colorMode = value;
    } else {
      if (typeof value !== 'number' || !Number.isFinite(value)) throw new Error(`parâmetro não numérico: ${key}`);
      (params as Record<string, number>)[key] = value;
    }
  }
  return {
    preset: a.preset,
    params: params as ShowParams,
    reasoning: typeof a.reasoning === 'string' ? a.reasoning : '',
    source: typeof a.source === 'string' ? a.source : 'ai',
  };
}

// Asks the service; rejects on a network failure, a non-2xx answer ("HTTP " + status), an
// answer that does not read as a suggestion, or when 8 seconds pass.
export async function askService(features: TrackFeatures): Promise<Suggestion> {
  const abort = new AbortController();
  // the window's engine has no AbortSignal.timeout
  const timer = setTimeout(() => abort.abort(), SERVICE_TIMEOUT_MS);
  try {
    const res = await fetch(SERVICE_PATH, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ features }),
      signal: abort.signal,
    });
    if (!res.ok) throw new Error(`HTTP ${res.status}`);
    return readSuggestion(await res.json());
  } finally {
    clearTimeout(timer);
  }
}
