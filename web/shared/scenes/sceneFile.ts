// The scene file that carries scenes to another machine, and reading one back.
import type { Scene } from './sceneRecord';

/** Files larger than this are refused before they are read: 50 scenes take well under 1 MiB. */
export const MAX_SCENE_FILE_BYTES = 2 * 1024 * 1024;

export const sceneFileName = (now = new Date()) => `prismotron-cenas-${now.toISOString().slice(0, 10)}.json`;

/** The file's text: the scenes in list order, each with its shader layers only. */
export function sceneFileText(scenes: readonly Scene[]): string {
  const cenas = scenes.map((s) => ({ ...s, layers: s.layers.filter((l) => l.kind === 'shader') }));
  return JSON.stringify({ prismotron: 'cenas', versao: 1, cenas }, null, 2);
}

export const importedMessage = (n: number) => (n === 1 ? '1 cena importada.' : `${n} cenas importadas.`);
export const NOTHING_RECOGNISED = 'Esse arquivo não tem cena que eu reconheça.';
export const UNREADABLE = 'Não consegui ler esse arquivo.';

/** Reads and parses a chosen file, capped in size; null when it cannot be read as JSON. */
export async function readSceneFile(file: Blob): Promise<{ data: unknown } | null> {
  if (file.size > MAX_SCENE_FILE_BYTES) return null;
  try {
    return { data: JSON.parse(await file.text()) };
  } catch {
    return null;
  }
}
