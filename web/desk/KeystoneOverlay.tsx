// The corner-editing overlay of projection mapping: drawn over the desk's canvas while mapping
// is on. It belongs to the page, not to the canvas, so the projector and recordings get the
// mapped picture without handles.
import { useEffect, useRef, useState, type CSSProperties, type PointerEvent } from 'react';
import { useStore } from '../shared/store';
import { CORNER_NAMES, type Corner, type CornerName } from '../model/keystone';

const HANDLE_COLOURS: Record<CornerName, string> = { tl: '#00f0ff', tr: '#ff2ec8', bl: '#b026ff', br: '#ffe600' };
// Around the quad, so the outline never crosses itself.
const OUTLINE_ORDER: CornerName[] = ['tl', 'tr', 'br', 'bl'];

const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

export function KeystoneOverlay() {
  const enabled = useStore((s) => s.keystoneEnabled);
  return enabled ? <CornerEditor /> : null;
}

function CornerEditor() {
  const keystone = useStore((s) => s.keystone);
  const boxRef = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState({ w: 0, h: 0 });
  const dragging = useRef<CornerName | null>(null);

  useEffect(() => {
    const box = boxRef.current;
    if (!box) return;
    const measure = () => setSize({ w: box.clientWidth, h: box.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(box);
    return () => observer.disconnect();
  }, []);

  const move = (name: CornerName, e: PointerEvent) => {
    const r = boxRef.current?.getBoundingClientRect();
    if (!r || r.width === 0 || r.height === 0) return;
    const corner: Corner = [clamp01((e.clientX - r.left) / r.width), clamp01((e.clientY - r.top) / r.height)];
    useStore.getState().setKeystone({ [name]: corner });
  };
  const end = (e: PointerEvent) => {
    dragging.current = null;
    const el = e.currentTarget as HTMLElement;
    if (el.hasPointerCapture?.(e.pointerId)) el.releasePointerCapture(e.pointerId);
  };

  const px = (c: Corner) => [c[0] * size.w, c[1] * size.h] as const;
  const points = OUTLINE_ORDER.map((n) => px(keystone[n]).join(',')).join(' ');

  return (
    <div ref={boxRef} className="keystone-overlay" style={OVERLAY} data-testid="keystone-overlay">
      <svg
        width={size.w}
        height={size.h}
        style={{ position: 'absolute', inset: 0, overflow: 'visible' }}
        aria-hidden="true"
      >
        <polygon
          points={points}
          fill="rgba(0,240,255,0.05)"
          stroke="rgba(0,240,255,0.7)"
          strokeWidth={1.5}
          strokeDasharray="6 4"
          style={{ filter: 'drop-shadow(0 0 4px #00f0ff)' }}
        />
      </svg>
      {/* before the handles, so a handle dragged under the bar stays on top of it */}
      <div style={BAR}>
        <strong style={{ color: '#00f0ff', letterSpacing: 1 }}>MAPEAMENTO</strong>
        <span>·</span>
        <span>Arraste os cantos</span>
        <button type="button" style={BAR_BUTTON} onClick={() => useStore.getState().resetKeystone()}>
          Resetar
        </button>
        <button type="button" style={BAR_BUTTON} onClick={() => useStore.getState().setKeystoneEnabled(false)}>
          Concluir
        </button>
      </div>
      {CORNER_NAMES.map((name) => {
        const [x, y] = px(keystone[name]);
        const label = name.toUpperCase();
        const colour = HANDLE_COLOURS[name];
        return (
          <button
            key={name}
            type="button"
            aria-label={`Canto ${label}`}
            title={`Arraste o canto ${label}`}
            data-canto={name}
            style={{
              ...HANDLE,
              left: x - 13,
              top: y - 13,
              background: colour,
              boxShadow: `0 0 12px ${colour}, 0 0 4px ${colour}`,
            }}
            onPointerDown={(e) => {
              e.preventDefault();
              dragging.current = name;
              e.currentTarget.setPointerCapture(e.pointerId);
            }}
            onPointerMove={(e) => {
              if (dragging.current === name) move(name, e);
            }}
            onPointerUp={end}
            onPointerCancel={end}
            onLostPointerCapture={() => (dragging.current = null)}
          />
        );
      })}
    </div>
  );
}

const OVERLAY: CSSProperties = { position: 'absolute', inset: 0, pointerEvents: 'none', zIndex: 2 };
const HANDLE: CSSProperties = {
  position: 'absolute',
  width: 26,
  height: 26,
  padding: 0,
  borderRadius: '50%',
  border: '2px solid #fff',
  boxSizing: 'border-box',
  cursor: 'grab',
  touchAction: 'none',
  pointerEvents: 'auto',
};
const BAR: CSSProperties = {
  position: 'absolute',
  top: 8,
  left: '50%',
  transform: 'translateX(-50%)',
  display: 'flex',
  alignItems: 'center',
  gap: 8,
  padding: '4px 10px',
  borderRadius: 8,
  background: 'rgba(7, 5, 18, 0.8)',
  border: '1px solid rgba(0,240,255,0.4)',
  color: '#eee',
  fontSize: 12,
  whiteSpace: 'nowrap',
  pointerEvents: 'auto',
};
const BAR_BUTTON: CSSProperties = {
  padding: '2px 8px',
  borderRadius: 6,
  border: '1px solid #ffffff44',
  background: 'transparent',
  color: '#eee',
  cursor: 'pointer',
};
