// Test-only page for bench/visual: times frames of the real renderer, and of a peer
// audio-reactive WebGL visualizer (butterchurn with a stock preset) on a canvas of the same size.
import butterchurn from 'butterchurn';
import butterchurnPresets from 'butterchurn-presets';
import { EFFECT_SOURCES } from '../programs';
import { DEFAULT_PARAMS } from '../../model/params';
import { makeLayer, type Layer } from '../../model/layers';
import { VisualEngine } from '../VisualEngine';
import { defaultAnalogRack, type AnalogRack } from '../../model/analogRack';

const LEVELS = { bass: 0.5, mid: 0.4, treble: 0.3, volume: 0.5, spectrum: new Array(64).fill(0.3) };

function freshCanvas(w: number, h: number): HTMLCanvasElement {
  document.querySelector('canvas')?.remove();
  const c = document.createElement('canvas');
  c.style.cssText = `display:block;width:${w}px;height:${h}px`;
  document.body.appendChild(c);
  return c;
}

function sync(gl: WebGLRenderingContext | WebGL2RenderingContext): void {
  const px = new Uint8Array(4);
  gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
}

/** Mean ms per frame over `frames` frames after one warm-up frame (which also compiles). */
function timeFrames(
  frames: number,
  draw: (i: number) => void,
  gl: WebGLRenderingContext | WebGL2RenderingContext,
): number {
  draw(0);
  sync(gl);
  const t0 = performance.now();
  for (let i = 1; i <= frames; i++) draw(i);
  sync(gl);
  return (performance.now() - t0) / frames;
}

const presets = butterchurnPresets.getPresets() as Record<string, unknown>;
const PEER_PRESET = Object.keys(presets).sort()[0];

let prepared: VisualEngine | null = null;

const bench = {
  effects: Object.keys(EFFECT_SOURCES),
  peerPreset: PEER_PRESET,
  renderer(): string {
    const gl = document.createElement('canvas').getContext('webgl')!;
    const ext = gl.getExtension('WEBGL_debug_renderer_info');
    return ext ? String(gl.getParameter(ext.UNMASKED_RENDERER_WEBGL)) : String(gl.getParameter(gl.RENDERER));
  },
  /** ms per frame of the renderer drawing `presets` as a layer stack (screen/0.8 above the base). */
  ours(ids: string[], w: number, h: number, frames: number, rack: Partial<AnalogRack> | null = null): number {
    const canvas = freshCanvas(w, h);
    const engine = new VisualEngine(canvas);
    try {
      engine.setRenderHeight(h);
      if (canvas.width !== w || canvas.height !== h) throw new Error(`canvas is ${canvas.width}x${canvas.height}`);
      const layers: Layer[] = ids.map((id, i) => makeLayer(id, i ? { blendMode: 'screen', opacity: 0.8 } : {}));
      engine.setLayers(layers);
      engine.setParams(DEFAULT_PARAMS);
      engine.setAudio(LEVELS);
      if (rack) engine.setAnalogConfig({ ...defaultAnalogRack(), ...rack, glide: 0 });
      return timeFrames(frames, (i) => engine.renderFrame(1000 + i * 16.7), engine.gl);
    } finally {
      engine.dispose();
    }
  },
  /**
   * Builds and warms a renderer drawing effect `id` from the fragment text `body`, kept for
   * `drawPrepared` until `releasePrepared`: the caller can then time the frames alone, and read
   * the GPU process's CPU time around them.
   */
  prepareVariant(id: string, body: string, w: number, h: number): void {
    bench.releasePrepared();
    const sources = EFFECT_SOURCES as Record<string, string>;
    const own = sources[id];
    sources[id] = body;
    try {
      const engine = new VisualEngine(freshCanvas(w, h));
      engine.setRenderHeight(h);
      engine.setLayers([makeLayer(id)]);
      engine.setParams(DEFAULT_PARAMS);
      engine.setAudio(LEVELS);
      engine.renderFrame(1000);
      sync(engine.gl);
      prepared = engine;
    } finally {
      sources[id] = own;
    }
  },
  /** ms per frame of `frames` frames of the prepared renderer. */
  drawPrepared(frames: number): number {
    const engine = prepared;
    if (!engine) throw new Error('nothing prepared');
    const t0 = performance.now();
    for (let i = 1; i <= frames; i++) engine.renderFrame(1000 + i * 16.7);
    sync(engine.gl);
    return (performance.now() - t0) / frames;
  },
  releasePrepared(): void {
    prepared?.dispose();
    prepared = null;
  },
  /** ms per frame of effect `id` drawn from the fragment text `body` in place of its file's. */
  variant(id: string, body: string, w: number, h: number, frames: number): number {
    const sources = EFFECT_SOURCES as Record<string, string>;
    const own = sources[id];
    sources[id] = body;
    try {
      return bench.ours([id], w, h, frames);
    } finally {
      sources[id] = own;
    }
  },
  /** Draw passes of one frame of `ids` with `rack`. */
  passes(ids: string[], rack: Partial<AnalogRack> | null): number {
    const engine = new VisualEngine(freshCanvas(64, 36));
    try {
      engine.setRenderHeight(36);
      engine.setLayers(ids.map((id) => makeLayer(id)));
      if (rack) engine.setAnalogConfig({ ...defaultAnalogRack(), ...rack, glide: 0 });
      engine.renderFrame(0);
      engine.renderFrame(16);
      return engine.passes;
    } finally {
      engine.dispose();
    }
  },
  /** JS heap in use before and after `frames` frames with every rack module on (precise memory info). */
  heap(w: number, h: number, frames: number, rack: Partial<AnalogRack>): [number, number] {
    const engine = new VisualEngine(freshCanvas(w, h));
    const used = () => (performance as unknown as { memory: { usedJSHeapSize: number } }).memory.usedJSHeapSize;
    try {
      engine.setRenderHeight(h);
      engine.setLayers([makeLayer('waves'), makeLayer('fractal', { blendMode: 'screen', opacity: 0.8 })]);
      engine.setParams(DEFAULT_PARAMS);
      engine.setAudio(LEVELS);
      engine.setAnalogConfig({ ...defaultAnalogRack(), ...rack, glide: 0.12 });
      for (let i = 0; i < 30; i++) engine.renderFrame(i * 16.7); // warm: programs built, caches filled
      const before = used();
      for (let i = 30; i < 30 + frames; i++) engine.renderFrame(i * 16.7);
      sync(engine.gl);
      return [before, used()];
    } finally {
      engine.dispose();
    }
  },
  /** ms per frame of the peer at the same size, fed a tone so it has sound to react to. */
  peer(w: number, h: number, frames: number): number {
    const canvas = freshCanvas(w, h);
    canvas.width = w;
    canvas.height = h;
    const audio = new AudioContext();
    const osc = audio.createOscillator();
    osc.frequency.value = 110;
    osc.start();
    const viz = butterchurn.createVisualizer(audio, canvas, { width: w, height: h, pixelRatio: 1 });
    viz.connectAudio(osc);
    viz.loadPreset(presets[PEER_PRESET], 0);
    const gl = canvas.getContext('webgl2')!;
    try {
      return timeFrames(frames, () => viz.render(), gl);
    } finally {
      osc.stop();
      void audio.close();
    }
  },
};

declare global {
  interface Window {
    visualBench: typeof bench;
    benchReady: boolean;
  }
}
window.visualBench = bench;
window.benchReady = true;
