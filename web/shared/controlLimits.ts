// Ranges of desk controls that have no table of their own elsewhere: the audio sources, the
// input gain and the live mode's dwell. A small module of its own, so the phone page can check
// a received document against them without loading the desk store.
import type { AudioSource } from '../visual/audio/AudioEngine';

export const AUDIO_SOURCES: readonly AudioSource[] = ['mic', 'system', 'file', 'demo'];

export const SENSITIVITY_MIN = 0.3;
export const SENSITIVITY_MAX = 3;

export const LIVE_DWELL_MIN = 5;
export const LIVE_DWELL_MAX = 120;
