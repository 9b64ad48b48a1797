// "Modo ao vivo": the switch, the dwell and the director's status. The director (its windows,
// decisions and status) writes liveStatus and starts over whenever live mode changes; this box
// only shows and switches it.
import { useStore } from '../../../shared/store';
import { presetName } from '../../../visual/catalog';
import type { LiveStatus } from '../../../visual/live/director';

export function liveStatusText(started: boolean, status: LiveStatus | null): string {
  if (!started) return 'áudio parado — inicie a fonte';
  if (!status) return 'ouvindo…';
  if (status.aguardando) return `${status.aguardando} — sem material pra dirigir`;
  const parts = [
    status.bpm ? `${status.bpm} BPM` : 'sem batida',
    '· energia',
    `${Math.round((status.energy ?? 0) * 100)}%`,
  ];
  if (status.proximo) {
    parts.push('· quer entrar em', presetName(status.proximo));
    if (status.faltaSeg && status.faltaSeg > 0) parts.push(`em ${status.faltaSeg}s`);
  } else {
    parts.push('· seguindo');
  }
  return parts.join(' ');
}

export function LiveBox() {
  const on = useStore((s) => s.liveMode);
  const dwell = useStore((s) => s.liveDwellSec);
  const status = useStore((s) => s.liveStatus) as LiveStatus | null;
  const started = useStore((s) => s.audioStarted);
  return (
    <div className="audio-caixa audio-ao-vivo">
      <div className="audio-caixa-topo">
        <span>Modo ao vivo</span>
        <input
          type="checkbox"
          role="switch"
          aria-label="Modo ao vivo"
          checked={on}
          onChange={(e) => useStore.getState().setLiveMode(e.target.checked)}
        />
      </div>
      <p className="audio-msg">
        Segue a banda: lê o som que está entrando e vai mudando efeito, cor e intensidade conforme a música anda. Não
        precisa de internet.
      </p>
      {on && (
        <>
          <label className="slider">
            <span className="slider-topo">
              <span>Trocar de efeito no máx. a cada</span>
              <output>{dwell}s</output>
            </span>
            <input
              type="range"
              min={5}
              max={120}
              step={5}
              value={dwell}
              aria-label="Trocar de efeito no máx. a cada"
              onChange={(e) => useStore.getState().setLiveDwellSec(Number(e.target.value))}
            />
          </label>
          <p className="audio-msg audio-ao-vivo-status">{liveStatusText(started, status)}</p>
        </>
      )}
    </div>
  );
}
