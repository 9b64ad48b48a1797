// Export and import as the desk panel runs them, each ending in the message it shows.
import { insideProgram, saveToDownloads } from '../../bridge/native';
import { useStore } from '../store';
import {
  importedMessage,
  NOTHING_RECOGNISED,
  readSceneFile,
  sceneFileName,
  sceneFileText,
  UNREADABLE,
} from './sceneFile';

/** Hands the browser a download of a text under a file name. */
export function browserDownload(name: string, blob: Blob): void {
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  window.setTimeout(() => URL.revokeObjectURL(url), 1000);
}

export async function exportScenes(): Promise<string> {
  const scenes = useStore.getState().savedShows;
  const name = sceneFileName();
  const text = sceneFileText(scenes);
  if (insideProgram()) {
    const path = await saveToDownloads(name, text);
    return path ? `Salvo em ${path}` : 'Não consegui gravar na pasta Downloads.';
  }
  browserDownload(name, new Blob([text], { type: 'application/json' }));
  return `${scenes.length} cena${scenes.length === 1 ? '' : 's'} no arquivo ${name}`;
}

export async function importSceneFile(file: Blob): Promise<string> {
  const read = await readSceneFile(file);
  if (!read) return UNREADABLE;
  const n = useStore.getState().importShows(read.data);
  return n === 0 ? NOTHING_RECOGNISED : importedMessage(n);
}
