// The page's own chrome: full screen, the controls shown or hidden, the side panel folded.
import type { SetFields } from './sliceTypes';

export interface InterfaceState {
  fullscreen: boolean;
  showControls: boolean;
  panelCollapsed: boolean;
}

export interface InterfaceActions {
  setFullscreen(b: boolean): void;
  toggleControls(): void;
  setPanelCollapsed(b: boolean): void;
}

export function initialInterfaceState(): InterfaceState {
  return { fullscreen: false, showControls: true, panelCollapsed: false };
}

export function interfaceSlice(set: SetFields<InterfaceState>): InterfaceActions {
  return {
    setFullscreen: (b) => {
      try {
        const doc = typeof document !== 'undefined' ? document : null;
        if (doc) {
          if (b && !doc.fullscreenElement) void doc.documentElement.requestFullscreen?.()?.catch(() => {});
          else if (!b && doc.fullscreenElement) void doc.exitFullscreen?.()?.catch(() => {});
        }
      } catch {
        /* the page may refuse full screen; the flag still follows the request */
      }
      set({ fullscreen: b });
    },
    toggleControls: () => set((s) => ({ showControls: !s.showControls })),
    setPanelCollapsed: (b) => set({ panelCollapsed: b }),
  };
}
