// A button that acts on its second click: the first arms it for 3 s (red, "Confirmar?", a bar
// that shrinks to zero); leaving it or the timeout disarms it.
import { useEffect, useRef, useState, type ReactNode } from 'react';

export const CONFIRM_MS = 3000;

export function ConfirmButton({
  label,
  title,
  className,
  onConfirm,
  children,
}: {
  label: string;
  title?: string;
  className?: string;
  onConfirm: () => void;
  children: ReactNode;
}) {
  const [armed, setArmed] = useState(false);
  const timer = useRef<number | null>(null);
  const disarm = () => {
    if (timer.current !== null) window.clearTimeout(timer.current);
    timer.current = null;
    setArmed(false);
  };
  useEffect(() => () => void (timer.current !== null && window.clearTimeout(timer.current)), []);
  return (
    <button
      type="button"
      className={`confirma ${armed ? 'confirma-armado' : ''} ${className ?? ''}`}
      title={armed ? 'Clique de novo para confirmar' : title}
      aria-label={armed ? `${label} — clique de novo para confirmar` : label}
      onBlur={disarm}
      onClick={(e) => {
        e.stopPropagation();
        if (armed) {
          disarm();
          onConfirm();
          return;
        }
        setArmed(true);
        timer.current = window.setTimeout(disarm, CONFIRM_MS);
      }}
    >
      {armed ? 'Confirmar?' : children}
      {armed && <span className="confirma-barra" style={{ animationDuration: `${CONFIRM_MS}ms` }} aria-hidden />}
    </button>
  );
}
