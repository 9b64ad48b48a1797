// The garage kit: metal plates with screws and a label-tape title, footswitches with an LED,
// faders with a value readout. Every control is at least a thumb high.
import { useEffect, useRef, useState, type ReactNode, type KeyboardEvent, type PointerEvent } from 'react';
import type { EstadoDoComando } from './command';

export function Placa({ titulo, children, className }: { titulo: string; children: ReactNode; className?: string }) {
  return (
    <section className={`placa ${className ?? ''}`} aria-label={titulo}>
      <span className="parafuso esq" aria-hidden="true" />
      <span className="parafuso dir" aria-hidden="true" />
      <h2 className="fita">{titulo}</h2>
      {children}
    </section>
  );
}

export type Variante = 'normal' | 'ciano' | 'perigo';

export interface PedalProps {
  children: ReactNode;
  onClick(): void;
  /** Lit when on; `undefined` for plain push buttons. */
  aceso?: boolean;
  estado?: EstadoDoComando;
  variante?: Variante;
  rotuloAcessivel?: string;
  className?: string;
  desativado?: boolean;
}

export function Pedal({
  children,
  onClick,
  aceso,
  estado,
  variante = 'normal',
  rotuloAcessivel,
  className,
  desativado,
}: PedalProps) {
  return (
    <button
      type="button"
      className={`pedal pedal-${variante} ${className ?? ''}`}
      aria-pressed={aceso === undefined ? undefined : aceso}
      aria-label={rotuloAcessivel}
      data-estado={estado ?? undefined}
      disabled={desativado}
      onClick={onClick}
    >
      <span className="led" aria-hidden="true" />
      <span className="pedal-rotulo">{children}</span>
      <span className="pedal-estado" aria-live="polite">
        {estado ?? ''}
      </span>
    </button>
  );
}

export interface FaderProps {
  rotulo: string;
  valor: number | undefined;
  min: number;
  max: number;
  passo: number;
  casas: number;
  aoMudar(v: number): void;
}

// While the finger is on the fader, and a moment after, it shows its own value: the document
// catches up a round trip later.
const SEGURA_MS = 700;

function arredondar(v: number, min: number, max: number, passo: number): number {
  const n = Math.round((v - min) / passo);
  const r = min + n * passo;
  return Math.min(max, Math.max(min, Number(r.toFixed(6))));
}

export function Fader({ rotulo, valor, min, max, passo, casas, aoMudar }: FaderProps) {
  const [local, setLocal] = useState<number | null>(null);
  const ultimo = useRef(0);
  const trilho = useRef<HTMLDivElement>(null);
  const toque = useRef<{ id: number; x: number; y: number; arrastando: boolean } | null>(null);
  const externo = typeof valor === 'number' && Number.isFinite(valor) ? valor : min;
  const v = local ?? externo;

  useEffect(() => {
    if (local === null) return;
    const falta = SEGURA_MS - (Date.now() - ultimo.current);
    const t = setTimeout(
      () => {
        if (!toque.current) setLocal(null);
      },
      Math.max(0, falta),
    );
    return () => clearTimeout(t);
  }, [local, externo]);

  function mudar(n: number) {
    const r = arredondar(n, min, max, passo);
    ultimo.current = Date.now();
    setLocal(r);
    if (r !== v) aoMudar(r);
  }
  function emX(x: number) {
    const el = trilho.current;
    if (!el) return;
    const q = el.getBoundingClientRect();
    mudar(min + ((x - q.left) / Math.max(1, q.width)) * (max - min));
  }
  function baixo(e: PointerEvent<HTMLDivElement>) {
    e.currentTarget.setPointerCapture?.(e.pointerId);
    toque.current = { id: e.pointerId, x: e.clientX, y: e.clientY, arrastando: e.pointerType === 'mouse' };
    if (e.pointerType === 'mouse') emX(e.clientX);
  }
  function move(e: PointerEvent<HTMLDivElement>) {
    const t = toque.current;
    if (!t || t.id !== e.pointerId) return;
    // a finger moving sideways takes the fader; one moving up or down is left to the scroll
    if (!t.arrastando && Math.abs(e.clientX - t.x) > 6 && Math.abs(e.clientX - t.x) > Math.abs(e.clientY - t.y))
      t.arrastando = true;
    if (t.arrastando) emX(e.clientX);
  }
  function cima(e: PointerEvent<HTMLDivElement>) {
    const t = toque.current;
    if (!t || t.id !== e.pointerId) return;
    if (!t.arrastando) emX(e.clientX); // a tap sets the value where it lands
    toque.current = null;
    ultimo.current = Date.now();
  }
  function tecla(e: KeyboardEvent<HTMLDivElement>) {
    const grande = Math.max(passo, (max - min) / 10);
    const passos: Record<string, number> = {
      ArrowRight: passo,
      ArrowUp: passo,
      ArrowLeft: -passo,
      ArrowDown: -passo,
      PageUp: grande,
      PageDown: -grande,
    };
    if (e.key in passos) mudar(v + passos[e.key]);
    else if (e.key === 'Home') mudar(min);
    else if (e.key === 'End') mudar(max);
    else return;
    e.preventDefault();
  }

  const pct = ((Math.min(max, Math.max(min, v)) - min) / (max - min)) * 100;
  return (
    <div className="fader">
      <div className="fader-topo">
        <span className="fader-rotulo">{rotulo}</span>
        <output className="fader-valor">{v.toFixed(casas)}</output>
      </div>
      <div
        ref={trilho}
        className="fader-trilho"
        role="slider"
        tabIndex={0}
        aria-label={rotulo}
        aria-valuemin={min}
        aria-valuemax={max}
        aria-valuenow={v}
        aria-valuetext={v.toFixed(casas)}
        onPointerDown={baixo}
        onPointerMove={move}
        onPointerUp={cima}
        onPointerCancel={() => (toque.current = null)}
        onKeyDown={tecla}
      >
        <span className="fader-cheio" style={{ width: `${pct}%` }} />
        <span className="fader-botao" style={{ left: `${pct}%` }} />
      </div>
    </div>
  );
}
