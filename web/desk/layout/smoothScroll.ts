// Eased scrolling for the desk's two columns (wide layout) or the whole page (narrow layout).
// Lists, menus, text areas, selects and inner scroll areas keep the browser's own scrolling;
// stage mode and a request for reduced motion turn it off.
import Lenis from 'lenis';
import 'lenis/dist/lenis.css';
import { useEffect, useRef } from 'react';
import { useStore } from '../../shared/store';
import { useNarrowLayout, useMidia } from './useNarrowLayout';

export const LERP_ROLAGEM = 0.12;

const NATIVOS = 'textarea, select, ul, ol, [role="listbox"], [role="menu"], [role="list"], [data-rolagem-nativa]';

function criar(wrapper?: HTMLElement, content?: HTMLElement): Lenis {
  return new Lenis({
    wrapper: wrapper ?? window,
    content: content ?? document.documentElement,
    lerp: LERP_ROLAGEM,
    autoRaf: true,
    allowNestedScroll: true,
    prevent: (node) => node.matches(NATIVOS),
  });
}

export function useSmoothScroll(): {
  entrada: React.RefObject<HTMLElement | null>;
  mesa: React.RefObject<HTMLElement | null>;
} {
  const entrada = useRef<HTMLElement | null>(null);
  const mesa = useRef<HTMLElement | null>(null);
  const estreito = useNarrowLayout();
  const reduzido = useMidia('(prefers-reduced-motion: reduce)');
  const palco = useStore((s) => s.fullscreen);
  const recolhido = useStore((s) => s.panelCollapsed);
  useEffect(() => {
    if (reduzido || palco) return;
    const instancias: Lenis[] = [];
    if (estreito) instancias.push(criar());
    else if (!recolhido) {
      for (const col of [entrada.current, mesa.current]) {
        const content = col?.firstElementChild as HTMLElement | null;
        if (col && content) instancias.push(criar(col, content));
      }
    }
    return () => instancias.forEach((l) => l.destroy());
  }, [estreito, reduzido, palco, recolhido]);
  return { entrada, mesa };
}
