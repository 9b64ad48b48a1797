// Test-only: the rack side of the real renderer made by the visual harness.
import { ANALOG_PRESETS, defaultAnalogRack, type AnalogRack } from '../../../model/analogRack';

const engine = () => window.visualHarness.currentEngine();

const rack = {
  /** The defaults overridden by `over`, handed to the renderer. */
  set(over: Partial<AnalogRack>): void {
    engine().setAnalogConfig({ ...defaultAnalogRack(), ...over });
  },
  look(id: string): void {
    engine().setAnalogConfig({ ...ANALOG_PRESETS.find((l) => l.id === id)!.params });
  },
  state: (): AnalogRack => ({ ...engine().rackState }),
  passes: (): number => engine().passes,
  resetFeedback: () => engine().resetFeedback(),
  /** Renders `n` frames `stepMs` apart from `fromMs`; returns the first pixel's RGB of each. */
  run(fromMs: number, n: number, stepMs: number): number[][] {
    const e = engine();
    const out: number[][] = [];
    const px = new Uint8Array(4);
    for (let i = 0; i < n; i++) {
      e.renderFrame(fromMs + i * stepMs);
      e.gl.readPixels(0, 0, 1, 1, e.gl.RGBA, e.gl.UNSIGNED_BYTE, px);
      out.push([px[0], px[1], px[2]]);
    }
    return out;
  },
  /** Renders `n` frames `stepMs` apart from `fromMs`, reading nothing back. */
  frames(fromMs: number, n: number, stepMs: number): void {
    const e = engine();
    for (let i = 0; i < n; i++) e.renderFrame(fromMs + i * stepMs);
  },
  /** Heap in use before and after `frames` frames (needs Chromium's precise memory info). */
  heapAcross(frames: number): [number, number] {
    const e = engine();
    const mem = () => (performance as unknown as { memory: { usedJSHeapSize: number } }).memory.usedJSHeapSize;
    const before = mem();
    for (let i = 0; i < frames; i++) e.renderFrame(1000 + i * 16.7);
    return [before, mem()];
  },
};

declare global {
  interface Window {
    rackHarness: typeof rack;
  }
}
window.rackHarness = rack;
