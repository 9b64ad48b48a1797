// A canvas stand-in that wires the page's audio engine the way the visual canvas does, with a
// renderer that records what it is given.
import { useStore } from '../../shared/store';
import { mountPage } from '../../shared/mount';
import { AudioOverlay, useAudioEngine, type AudioSink } from '../AudioWiring';
import { audioEngineHolder } from '../../visual/audio/audioEngineHolder';
import type { AudioLevels } from '../../visual/audio/levels';

const received: AudioLevels[] = [];
const renderer: AudioSink = { setAudio: (l) => received.push(l) };

function Canvas() {
  useAudioEngine(() => renderer);
  return <AudioOverlay />;
}

Object.assign(window, { useStore, received, audioEngineHolder });
mountPage(<Canvas />);
(window as any).harnessReady = true;
