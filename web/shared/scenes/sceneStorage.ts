// The scene list in the page's local storage. Reading validates every entry, so one bad entry
// (a null, a scene without an effect, a field of the wrong type) costs that entry only.
import { normaliseScenes, sceneCandidates, type Scene } from './sceneRecord';

export const SAVED_SHOWS_KEY = 'prismotron:saved-shows';

/** The stored scenes that are still scenes: an empty list when absent, unreadable or not JSON. */
export function readSavedShows(): Scene[] {
  try {
    const text = localStorage.getItem(SAVED_SHOWS_KEY);
    if (!text) return [];
    const list = JSON.parse(text);
    return Array.isArray(list) ? normaliseScenes(sceneCandidates(list), { stored: true, now: Date.now() }) : [];
  } catch {
    return [];
  }
}

/** Writes the whole list; false when the storage refused it (full or unavailable). */
export function writeSavedShows(list: Scene[]): boolean {
  try {
    localStorage.setItem(SAVED_SHOWS_KEY, JSON.stringify(list));
    return true;
  } catch {
    return false;
  }
}
