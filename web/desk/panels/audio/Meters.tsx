// The four level meters. They follow the store directly (one CSS variable per meter per
// change), so sixty level records a second never redraw the panel.
import { useEffect, useRef } from 'react';
import { useStore, type AudioLevels } from '../../../shared/store';

const METERS: [keyof Omit<AudioLevels, 'spectrum'>, string][] = [
  ['bass', 'Grave'],
  ['mid', 'Médio'],
  ['treble', 'Agudo'],
  ['volume', 'Volume'],
];

// At this value and above the fill turns orange.
export const METER_PEAK = 0.92;

export function meterValue(level: number, started: boolean): number {
  if (!started || !Number.isFinite(level)) return 0;
  return Math.min(1, Math.max(0, level));
}

export function Meters() {
  const fills = useRef<(HTMLSpanElement | null)[]>([]);
  useEffect(() => {
    const paint = (levels: AudioLevels, started: boolean) => {
      METERS.forEach(([key], i) => {
        const el = fills.current[i];
        if (!el) return;
        const v = meterValue(levels[key], started);
        el.style.setProperty('--nivel', String(v));
        el.classList.toggle('medidor-pico', v >= METER_PEAK);
      });
    };
    const s = useStore.getState();
    paint(s.audioLevels, s.audioStarted);
    return useStore.subscribe((now, before) => {
      if (now.audioLevels !== before.audioLevels || now.audioStarted !== before.audioStarted)
        paint(now.audioLevels, now.audioStarted);
    });
  }, []);
  return (
    <div className="medidores">
      {METERS.map(([key, label], i) => (
        <div key={key} className="medidor" data-medidor={key}>
          <span className="medidor-rotulo">{label}</span>
          <span className="medidor-barra">
            <span className="medidor-fill" ref={(el) => void (fills.current[i] = el)} />
          </span>
        </div>
      ))}
    </div>
  );
}
