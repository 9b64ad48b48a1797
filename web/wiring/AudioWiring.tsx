import { useEffect, useEffectEvent, type CSSProperties } from 'react';
import { silentLevels, useStore } from '../shared/store';
import { getAudioEngine } from '../visual/audio/audioEngineHolder';
import type { AudioLevels } from '../visual/audio/levels';

// Where the audio frames of the page go besides the store: the renderer of the canvas and
// the live-mode director (which registers itself here when it runs).
export interface AudioSink {
  setAudio(levels: AudioLevels): void;
}

export const liveAudioFeed: { current: ((levels: AudioLevels) => void) | null } = { current: null };

const SILENT_RENDERER_LEVELS: AudioLevels = { bass: 0, mid: 0, treble: 0, volume: 0, spectrum: [] };

// Connects the page's audio engine to the canvas's renderer and to the store: levels flow out
// on every frame; the store's audio fields start, switch and stop the engine.
export function useAudioEngine(renderer: () => AudioSink | null): void {
  // the engine's callbacks outlive a render: they reach the canvas through the newest getter
  const currentRenderer = useEffectEvent(() => renderer());
  useEffect(() => {
    const engine = getAudioEngine();
    engine.setSensitivity(useStore.getState().sensitivity);
    const onLevels = (levels: AudioLevels) => {
      currentRenderer()?.setAudio(levels);
      useStore.getState().setAudioLevels(levels);
      liveAudioFeed.current?.(levels);
    };
    const onDemoFallback = (active: boolean) => useStore.getState().setDemoActive(active);
    const onAudioProgress = (time: number, duration: number, playing: boolean) =>
      useStore.getState().setAudioProgress(time, duration, playing);
    engine.onLevels = onLevels;
    engine.onDemoFallback = onDemoFallback;
    engine.onAudioProgress = onAudioProgress;
    const onSourceProblem = (p: string | null) => useStore.getState().setAudioProblem(p);
    engine.onSourceProblem = onSourceProblem;
    return () => {
      // The engine outlives the canvas; only our own callbacks are taken back.
      if (engine.onLevels === onLevels) engine.onLevels = null;
      if (engine.onDemoFallback === onDemoFallback) engine.onDemoFallback = null;
      if (engine.onAudioProgress === onAudioProgress) engine.onAudioProgress = null;
      if (engine.onSourceProblem === onSourceProblem) engine.onSourceProblem = null;
    };
  }, []);

  const sensitivity = useStore((s) => s.sensitivity);
  useEffect(() => getAudioEngine().setSensitivity(sensitivity), [sensitivity]);

  const started = useStore((s) => s.audioStarted);
  const source = useStore((s) => s.audioSource);
  const fileUrl = useStore((s) => s.audioFileUrl);
  const input = useStore((s) => s.audioInputDeviceId);
  const output = useStore((s) => s.audioOutputDeviceId);
  useEffect(() => {
    const engine = getAudioEngine();
    if (started) {
      engine.start(source, fileUrl, input, output).catch((error) => console.warn('[audio] falha ao iniciar:', error));
      return;
    }
    void engine.stop();
    const store = useStore.getState();
    store.setAudioLevels(silentLevels());
    currentRenderer()?.setAudio(SILENT_RENDERER_LEVELS);
    store.setAudioProgress(0, 0, false);
  }, [started, source, fileUrl, input, output]);
}

// Shown over the canvas while audio is off, on the desk and on the stage alike.
export function AudioOverlay() {
  const started = useStore((s) => s.audioStarted);
  if (started) return null;
  const connectMic = () => {
    const store = useStore.getState();
    store.setAudioSource('mic');
    store.setAudioStarted(true);
    // Started inside the click so the browser lets the audio context run.
    getAudioEngine()
      .start('mic', null, store.audioInputDeviceId, store.audioOutputDeviceId)
      .catch((error) => console.warn('[audio] falha ao iniciar:', error));
  };
  return (
    <div className="audio-overlay" style={OVERLAY}>
      <div style={BOX}>
        <h3 style={{ margin: '0 0 10px', fontSize: 15, fontWeight: 600 }}>Áudio para reatividade ao vivo</h3>
        <button type="button" title="Conectar microfone ou interface de áudio" onClick={connectMic} style={BUTTON}>
          Microfone / interface
        </button>
      </div>
    </div>
  );
}

const OVERLAY: CSSProperties = {
  position: 'absolute',
  inset: 0,
  display: 'flex',
  alignItems: 'center',
  justifyContent: 'center',
  pointerEvents: 'none',
};
const BOX: CSSProperties = {
  pointerEvents: 'auto',
  padding: '16px 20px',
  borderRadius: 12,
  background: 'rgba(7, 5, 18, 0.72)',
  border: '1px solid #ffffff22',
  textAlign: 'center',
};
const BUTTON: CSSProperties = {
  padding: '8px 16px',
  borderRadius: 8,
  border: '1px solid var(--sinal, #7cf2c8)',
  background: 'transparent',
  color: 'var(--sinal, #7cf2c8)',
};
