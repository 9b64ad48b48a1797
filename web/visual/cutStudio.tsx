// Live editor of the choreographed cut, opened by the address key `studio`: for each term the
// starting value (within its range) and the time it settles, plus a button that replays the cut.
// It edits the page's timeline in place, so the next cut already uses the new keyframes.
import { useState, type CSSProperties } from 'react';
import { createRoot } from 'react-dom/client';
import { CUT_RANGES, CUT_SECONDS, CUT_TERMS, type CutTimeline } from './cut';

const NAMES = { zoom: 'zoom', hue: 'hue', intensity: 'intensidade', warp: 'warp' } as const;

function CutStudio({ timeline }: { timeline: CutTimeline }) {
  const [, redraw] = useState(0);
  const edit = (fn: () => void) => {
    fn();
    redraw((n) => n + 1);
  };
  return (
    <div style={BOX} data-testid="cut-studio">
      <strong style={{ display: 'block', marginBottom: 6 }}>Transição — keyframes</strong>
      {CUT_TERMS.map((term) => {
        const track = timeline.tracks[term];
        const [lo, hi] = CUT_RANGES[term];
        return (
          <fieldset key={term} style={{ border: 'none', padding: 0, margin: '0 0 6px' }}>
            <legend>{NAMES[term]}</legend>
            <label style={ROW}>
              início {track.from.value.toFixed(2)}
              <input
                type="range"
                min={lo}
                max={hi}
                step={0.01}
                value={track.from.value}
                onChange={(e) => edit(() => (track.from.value = Number(e.target.value)))}
              />
            </label>
            <label style={ROW}>
              assenta em {track.to.time.toFixed(2)}s
              <input
                type="range"
                min={0.05}
                max={CUT_SECONDS}
                step={0.05}
                value={track.to.time}
                onChange={(e) => edit(() => (track.to.time = Number(e.target.value)))}
              />
            </label>
          </fieldset>
        );
      })}
      <button type="button" onClick={() => timeline.play()}>
        Tocar
      </button>
    </div>
  );
}

export function openCutStudio(timeline: CutTimeline): void {
  if (document.querySelector('[data-cut-studio]')) return;
  const host = document.createElement('div');
  host.dataset.cutStudio = '';
  document.body.appendChild(host);
  createRoot(host).render(<CutStudio timeline={timeline} />);
}

const BOX: CSSProperties = {
  position: 'fixed',
  right: 12,
  bottom: 12,
  zIndex: 1000,
  width: 230,
  padding: 10,
  borderRadius: 10,
  background: 'rgba(7, 5, 18, 0.9)',
  border: '1px solid #ffffff33',
  color: '#eee',
  font: '12px system-ui, sans-serif',
};
const ROW: CSSProperties = { display: 'flex', flexDirection: 'column', gap: 2 };
