// The waterfall's place in the panel: a plain box of the same height until the 3D view has
// loaded; the view runs only while at least 1 % of it is on screen, audio runs and the desk is
// not in full screen.
import { useEffect, useRef } from 'react';
import { useStore } from '../../../shared/store';

export function Waterfall() {
  const host = useRef<HTMLDivElement>(null);
  useEffect(() => {
    let disposed = false;
    let cleanup = () => {};
    void import('./waterfallScene').then(({ WaterfallView }) => {
      if (disposed || !host.current) return;
      const el = host.current;
      const view = new WaterfallView(el, () => {
        const s = useStore.getState();
        return { spectrum: s.audioLevels.spectrum, bass: s.audioLevels.bass, started: s.audioStarted };
      });
      let visible = false;
      const apply = () => {
        const s = useStore.getState();
        view.run(visible && s.audioStarted && !s.fullscreen);
      };
      const io = new IntersectionObserver(
        (entries) => {
          const e = entries[entries.length - 1];
          visible = e.isIntersecting && e.intersectionRatio >= 0.01;
          apply();
        },
        { threshold: [0, 0.01, 0.5, 1] },
      );
      io.observe(el);
      const unsubscribe = useStore.subscribe((now, before) => {
        if (now.audioStarted !== before.audioStarted || now.fullscreen !== before.fullscreen) {
          if (!now.audioStarted) view.flatten(visible && !now.fullscreen);
          apply();
        }
      });
      cleanup = () => {
        unsubscribe();
        io.disconnect();
        view.dispose();
      };
    });
    return () => {
      disposed = true;
      cleanup();
    };
  }, []);
  return <div ref={host} className="cascata" aria-hidden="true" />;
}
