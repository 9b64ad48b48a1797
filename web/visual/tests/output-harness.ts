// Test-only page for what shapes the picture on its way out: the choreographed cut on a clock
// the test steps through chosen timestamps, the keystone stage of the real composite pass,
// and a real renderer fed with both.
import { initialDeskState, useStore } from '../../shared/store';
import { CompositePass } from '../compositor';
import { CutTimeline, replayCutOnEffectChange, type CutClock } from '../cut';
import type { KeystoneCorners } from '../../model/keystone';
import type { Layer } from '../../model/layers';
import type { ShowParams } from '../../model/params';
import { QUAD_VERTICES } from '../gl/quad';
import type { AudioFrame, TransitionTerms } from '../uniforms';
import { VisualEngine } from '../VisualEngine';

// ---- the cut on a stepped clock ------------------------------------------------------------

let frames: ((now: number) => void)[] = [];
const clock: CutClock & { t: number } = {
  t: 0,
  now: () => clock.t,
  nextFrame: (step) => void frames.push(step),
};
let timeline: CutTimeline | null = null;
let unwire: (() => void) | null = null;
let pushes: { at: number; terms: TransitionTerms }[] = [];
let engine: VisualEngine | null = null;

// ---- the keystone over a texture that encodes its own coordinates --------------------------

const canvas = document.createElement('canvas');
const gl = canvas.getContext('webgl', { preserveDrawingBuffer: true, antialias: false, premultipliedAlpha: false })!;
const buffer = gl.createBuffer();
gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
gl.bufferData(gl.ARRAY_BUFFER, QUAD_VERTICES, gl.STATIC_DRAW);
let composite: CompositePass | null = null;
let gradient: WebGLTexture | null = null;

/** 64 × 64 texels: red = 4 × column + 2, green = 4 × row + 2 (row 0 at the bottom), blue 255. */
function gradientTexture(): WebGLTexture {
  if (gradient) return gradient;
  const px = new Uint8Array(64 * 64 * 4);
  for (let y = 0; y < 64; y++) for (let x = 0; x < 64; x++) px.set([4 * x + 2, 4 * y + 2, 255, 255], (y * 64 + x) * 4);
  gradient = gl.createTexture()!;
  gl.bindTexture(gl.TEXTURE_2D, gradient);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 64, 64, 0, gl.RGBA, gl.UNSIGNED_BYTE, px);
  return gradient;
}

function enginePixels(e: VisualEngine): number[] {
  const c = e.getCanvas();
  const px = new Uint8Array(c.width * c.height * 4);
  e.gl.readPixels(0, 0, c.width, c.height, e.gl.RGBA, e.gl.UNSIGNED_BYTE, px);
  return Array.from(px);
}

const harness = {
  /** Fresh store and timeline; the store's effect changes replay the cut as in the page. */
  cutReset(withEngine = false): void {
    unwire?.();
    useStore.setState(initialDeskState());
    frames = [];
    clock.t = 0;
    timeline = new CutTimeline(clock);
    timeline.setSink((terms) => {
      pushes.push({ at: clock.t, terms });
      if (withEngine) engine?.setTransicao(terms);
    });
    pushes = [];
    unwire = replayCutOnEffectChange(useStore, timeline);
  },
  /** At `ms`: first the animation frame of that time (if one was asked for), then the action. */
  cutAt(ms: number, action: { preset?: string; transicaoCorte?: boolean } = {}): void {
    clock.t = ms;
    const due = frames;
    frames = [];
    due.forEach((f) => f(ms));
    if (action.transicaoCorte !== undefined) useStore.getState().setCutTransition(action.transicaoCorte);
    if (action.preset) useStore.getState().setPreset(action.preset);
  },
  cutPushes(): { at: number; terms: TransitionTerms }[] {
    return pushes;
  },
  cutPlaying(): boolean {
    return timeline?.playing ?? false;
  },

  /** The real composite pass over the coordinate texture, into a w × h picture. */
  mapGradient(w: number, h: number, corners: KeystoneCorners | null): number[] {
    composite ??= new CompositePass(gl);
    canvas.width = w;
    canvas.height = h;
    gl.viewport(0, 0, w, h);
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    const tex = gradientTexture();
    const off = { texture: tex, enabled: false, opacity: 0, blend: 0 };
    composite.draw([{ texture: tex, enabled: true, opacity: 1, blend: 0 }, off, off, off], corners);
    const px = new Uint8Array(w * h * 4);
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, px);
    return Array.from(px);
  },

  /** A real renderer on a fresh w × h canvas with a fixed output height h. */
  engineCreate(w: number, h: number): [number, number] {
    engine?.dispose();
    document.querySelector('#engine-canvas')?.remove();
    const c = document.createElement('canvas');
    c.id = 'engine-canvas';
    c.style.cssText = `display:block;width:${w}px;height:${h}px`;
    document.body.appendChild(c);
    engine = new VisualEngine(c);
    engine.setRenderHeight(h);
    return [c.width, c.height];
  },
  engineSet(input: {
    layers?: Layer[];
    params?: ShowParams;
    keystone?: KeystoneCorners;
    keystoneEnabled?: boolean;
    audio?: AudioFrame;
  }): void {
    if (input.layers) engine!.setLayers(input.layers);
    if (input.params) engine!.setParams(input.params);
    if (input.keystone) engine!.setKeystone(input.keystone);
    if (input.keystoneEnabled !== undefined) engine!.setKeystoneEnabled(input.keystoneEnabled);
    if (input.audio) engine!.setAudio(input.audio);
  },
  engineFrame(now: number): number[] {
    engine!.renderFrame(now);
    return enginePixels(engine!);
  },
  /** The canvas as a PNG data address (for the documentation strips). */
  engineImage(): string {
    return engine!.getCanvas().toDataURL('image/png');
  },
};

declare global {
  interface Window {
    outputHarness: typeof harness;
    outputHarnessReady: boolean;
  }
}
window.outputHarness = harness;
window.outputHarnessReady = true;
