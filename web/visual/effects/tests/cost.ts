// Benchmark page (not shipped): times full-screen draws of effect programs, built by the real
// program builder and fed the real uniform mapping, on a canvas of a given size. Each timed
// frame is one draw followed by a one-pixel read, which waits for the draw to finish.
import { DEFAULT_PARAMS } from '../../params';
import { applyUniforms, buildEffectProgram, PREAMBLE, PresetPrograms, QUAD_VERTICES, type EffectProgram } from '../../programs';
import { effectUniforms } from '../../uniforms';

const canvas = document.createElement('canvas');
document.body.appendChild(canvas);
const gl = canvas.getContext('webgl', { antialias: false, preserveDrawingBuffer: false })!;
const programs = new PresetPrograms(gl);
const buffer = gl.createBuffer();
gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
gl.bufferData(gl.ARRAY_BUFFER, QUAD_VERTICES, gl.STATIC_DRAW);
gl.enableVertexAttribArray(0);
gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
const pixel = new Uint8Array(4);

// The floor under every effect: a full-screen pass that only writes a constant colour.
const BARE = 'bare-pass';
const bare: EffectProgram = buildEffectProgram(gl, `${PREAMBLE}\nvoid main() { gl_FragColor = vec4(uHue, 0.0, 0.0, 1.0); }\n`);

const AUDIO = { bass: 0.55, mid: 0.45, treble: 0.35, volume: 0.5, spectrum: [] };

function programOf(id: string): EffectProgram {
  return id === BARE ? bare : programs.get(id);
}

/** Milliseconds per frame of `id` at w×h: mean of `frames` frames after one untimed frame. */
function frameMs(id: string, w: number, h: number, frames: number): number {
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w;
    canvas.height = h;
  }
  gl.viewport(0, 0, w, h);
  const p = programOf(id);
  gl.useProgram(p.program);
  let phase = 4;
  const one = () => {
    applyUniforms(gl, p, effectUniforms(phase, w, h, DEFAULT_PARAMS, AUDIO));
    phase += 1 / 60;
    gl.drawArrays(gl.TRIANGLES, 0, 6);
    gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
  };
  one();
  const t0 = performance.now();
  for (let i = 0; i < frames; i++) one();
  return (performance.now() - t0) / frames;
}

declare global {
  interface Window {
    effectCost: { frameMs: typeof frameMs; BARE: string; renderer: string };
    costReady: boolean;
  }
}
const dbg = gl.getExtension('WEBGL_debug_renderer_info');
window.effectCost = {
  frameMs,
  BARE,
  renderer: String(dbg ? gl.getParameter(dbg.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER)),
};
window.costReady = true;
