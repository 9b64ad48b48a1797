// The track's transport: position, elapsed and total time, play, loop and volume; the track
// analysis closes the box.
import { useStore } from '../../../shared/store';
import { getAudioEngine } from '../../../visual/audio/audioEngineHolder';
import { Slider } from '../Panel';
import { AnalysisBox } from './AnalysisBox';

export function clock(seconds: number): string {
  if (!Number.isFinite(seconds) || seconds < 0) return '0:00';
  const whole = Math.floor(seconds);
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}

export function Transport() {
  const time = useStore((s) => s.audioTime);
  const duration = useStore((s) => s.audioDuration);
  const playing = useStore((s) => s.audioPlaying);
  const started = useStore((s) => s.audioStarted);
  const loop = useStore((s) => s.audioLoop);
  const volume = useStore((s) => s.audioVolume);
  const max = duration > 0 ? duration : 0.0001;
  return (
    <div className="audio-caixa audio-transporte">
      <input
        type="range"
        aria-label="Posição da trilha"
        min={0}
        max={max}
        step={0.05}
        value={Math.min(time, duration)}
        onChange={(e) => getAudioEngine().seek(Number(e.target.value))}
        style={{ width: '100%' }}
      />
      <div className="audio-tempos">
        <span className="audio-decorrido">{clock(time)}</span>
        <span className="audio-duracao">{clock(duration)}</span>
      </div>
      <div className="audio-transporte-botoes">
        <button
          type="button"
          title={playing ? 'Pausar' : 'Tocar'}
          aria-label={playing ? 'Pausar' : 'Tocar'}
          disabled={!started}
          onClick={() => useStore.getState().setAudioPlaying(getAudioEngine().togglePlay())}
        >
          {playing ? '⏸' : '▶'}
        </button>
        <button
          type="button"
          title={loop ? 'Loop ligado' : 'Loop desligado'}
          aria-label={loop ? 'Loop ligado' : 'Loop desligado'}
          aria-pressed={loop}
          onClick={() => {
            useStore.getState().setAudioLoop(!loop);
            getAudioEngine().setLoop(!loop);
          }}
        >
          🔁
        </button>
      </div>
      <Slider
        label="Volume da trilha"
        value={volume}
        min={0}
        max={1}
        step={0.01}
        format={(v) => v.toFixed(2)}
        onChange={(v) => {
          useStore.getState().setAudioVolume(v);
          getAudioEngine().setFileVolume(v);
        }}
      />
      <AnalysisBox />
    </div>
  );
}
