import type { ReactNode } from 'react';

/** A collapsible desk panel with its title and a one-line summary of its state. */
export function Panel({ id, title, summary, open = true, children }: { id: string; title: string; summary: string; open?: boolean; children: ReactNode }) {
  return (
    <details className="painel" open={open} data-painel={id}>
      <summary>
        <span className="painel-titulo">{title}</span>
        <span className="painel-resumo">{summary}</span>
      </summary>
      <div className="painel-corpo">{children}</div>
    </details>
  );
}

export function Slider({
  label,
  value,
  min,
  max,
  step,
  format,
  onChange,
}: {
  label: string;
  value: number;
  min: number;
  max: number;
  step: number;
  format: (v: number) => string;
  onChange: (v: number) => void;
}) {
  return (
    <label className="slider">
      <span className="slider-topo">
        <span>{label}</span>
        <output>{format(value)}</output>
      </span>
      <input type="range" min={min} max={max} step={step} value={value} aria-label={label} onChange={(e) => onChange(Number(e.target.value))} />
    </label>
  );
}
