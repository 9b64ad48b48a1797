import type { ReactNode } from 'react';
import { usePanelDetails } from '../layout/panelState';
import { PanelHeader } from '../layout/PanelHeader';

/** A collapsible desk panel with its title and a one-line summary of its state; its open state is remembered. */
export function Panel({
  id,
  title,
  summary,
  children,
}: {
  id: string;
  title: string;
  summary: string;
  children: ReactNode;
}) {
  const detalhes = usePanelDetails(id);
  return (
    <details className="painel" data-painel={id} {...detalhes}>
      <PanelHeader id={id} title={title} summary={summary} />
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
      <input
        type="range"
        min={min}
        max={max}
        step={step}
        value={value}
        aria-label={label}
        onChange={(e) => onChange(Number(e.target.value))}
      />
    </label>
  );
}
