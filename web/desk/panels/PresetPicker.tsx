// "Visuais": the effect picker.
import { useState } from 'react';
import { useStore } from '../../shared/store';
import { presetById, PRESETS, thumbnailUrl, tileGradient, type PresetEntry } from '../../model/catalog';
import { Panel } from './Panel';

/** "No ar" when layer 0 is an enabled shader layer with opacity above 0. */
export function useBaseOnAir(): boolean {
  return useStore((s) => {
    const base = s.layers[0];
    return !!base && base.kind === 'shader' && base.enabled && base.opacity > 0;
  });
}

export function Thumb({ entry }: { entry: PresetEntry }) {
  const [missing, setMissing] = useState(false);
  return (
    <span className="thumb" style={{ background: tileGradient(entry) }}>
      <span className="thumb-icone" aria-hidden>
        {entry.icon}
      </span>
      {!missing && <img src={thumbnailUrl(entry.id)} alt="" loading="lazy" onError={() => setMissing(true)} />}
      <span className="thumb-linhas" aria-hidden />
    </span>
  );
}

export function PresetPicker() {
  const preset = useStore((s) => s.preset);
  const setPreset = useStore((s) => s.setPreset);
  const onAir = useBaseOnAir();
  const current = presetById(preset);
  return (
    <Panel id="visuais" title="Visuais" summary={`${PRESETS.length} efeitos · no ar: ${current?.name ?? preset}`}>
      <div className="visuais-cabeca">
        <strong>{current?.name ?? preset}</strong>
        <span className={onAir ? 'selo selo-no-ar' : 'selo selo-oculto'}>{onAir ? 'No ar' : 'Oculto'}</span>
        <p>{current?.description}</p>
      </div>
      <div className="visuais-grade">
        {PRESETS.map((p) => {
          const selected = p.id === preset;
          const cls = selected ? (onAir ? 'tile tile-no-ar' : 'tile tile-selecionado') : 'tile';
          return (
            <button
              key={p.id}
              className={cls}
              title={`${p.name} — ${p.description}`}
              aria-pressed={selected}
              data-preset={p.id}
              onClick={() => setPreset(p.id)}
            >
              <Thumb entry={p} />
              <span className="tile-nome">{p.name}</span>
            </button>
          );
        })}
      </div>
    </Panel>
  );
}
