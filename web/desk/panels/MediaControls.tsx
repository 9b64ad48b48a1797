// The controls of a media layer's card: how the picture fits, and the colour key.
import { useStore } from '../../shared/store';
import type { Layer, MediaFit } from '../../model/layers';

const FITS: { id: MediaFit; label: string }[] = [
  { id: 'contain', label: 'Conter (com alpha)' },
  { id: 'cover', label: 'Preencher' },
  { id: 'stretch', label: 'Esticar' },
];

/** "#rrggbb" → three components 0..1; anything unparsable is pure green. */
export function hexToRgb(hex: string): [number, number, number] {
  const m = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(hex.trim());
  if (!m) return [0, 1, 0];
  return [parseInt(m[1], 16) / 255, parseInt(m[2], 16) / 255, parseInt(m[3], 16) / 255];
}

export function rgbToHex(c: readonly number[] | undefined): string {
  const v = c && c.length === 3 ? c : [0, 1, 0];
  return (
    '#' +
    v
      .map((x) =>
        Math.round(Math.min(1, Math.max(0, x)) * 255)
          .toString(16)
          .padStart(2, '0'),
      )
      .join('')
  );
}

export function MediaControls({ layer }: { layer: Layer }) {
  const updateLayer = useStore((s) => s.updateLayer);
  const set = (partial: Partial<Layer>) => updateLayer(layer.id, partial);
  const threshold = layer.chromaThreshold ?? 0.4;
  return (
    <div className="camada-midia">
      <label>
        Ajuste{' '}
        <select value={layer.fit ?? 'contain'} onChange={(e) => set({ fit: e.target.value as MediaFit })}>
          {FITS.map((f) => (
            <option key={f.id} value={f.id}>
              {f.label}
            </option>
          ))}
        </select>
      </label>
      <label className="chave">
        <input
          type="checkbox"
          role="switch"
          aria-label="Chroma key (remover cor de fundo)"
          checked={!!layer.chromaEnabled}
          onChange={(e) => set({ chromaEnabled: e.target.checked })}
        />
        Chroma
      </label>
      {layer.chromaEnabled && (
        <>
          <input
            type="color"
            title="Cor-chave (fundo a remover)"
            value={rgbToHex(layer.chromaColor)}
            onChange={(e) => set({ chromaColor: hexToRgb(e.target.value) })}
          />
          <label className="slider">
            <span className="slider-topo">
              <span>Tolerância do chroma</span>
              <output>{threshold.toFixed(2)}</output>
            </span>
            <input
              type="range"
              min={0.05}
              max={1}
              step={0.01}
              value={threshold}
              aria-label="Tolerância do chroma"
              onChange={(e) => set({ chromaThreshold: Number(e.target.value) })}
            />
          </label>
        </>
      )}
    </div>
  );
}
