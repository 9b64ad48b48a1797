import { useEffect, useState } from 'react';

export const LAYOUT_ESTREITO = '(max-width: 1024px)';

function consultar(q: string): boolean {
  return typeof matchMedia === 'function' && matchMedia(q).matches;
}

/** Whether a media query matches, kept up to date. */
export function useMidia(q: string): boolean {
  const [sim, setSim] = useState(() => consultar(q));
  useEffect(() => {
    const m = matchMedia(q);
    const onChange = () => setSim(m.matches);
    onChange();
    // Safari before 14 only knew addListener; 15 has both
    m.addEventListener('change', onChange);
    return () => m.removeEventListener('change', onChange);
  }, [q]);
  return sim;
}

export const useNarrowLayout = () => useMidia(LAYOUT_ESTREITO);
