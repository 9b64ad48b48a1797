// What a multisampled (and a preserved) drawing buffer costs on this machine's WebGL: the last
// pass of a frame (a whole-screen textured quad onto the screen) at 1920×1080, in headless
// Chromium, with each combination of the context's antialias and preserveDrawingBuffer.
// Median time of a presented frame over several runs of 30 frames.
// Usage: vite-node bench/renderer/multisample.ts [runs]
import { launchChromium } from '../../tests/support/browser';

const RUNS = Number(process.argv[2] ?? 5);

const PAGE = (antialias: boolean, preserve: boolean) => `(async () => {
  const c = document.createElement('canvas');
  c.width = 1920; c.height = 1080; c.style.cssText = 'width:960px;height:540px';
  document.body.appendChild(c);
  const gl = c.getContext('webgl', { antialias: ${antialias}, preserveDrawingBuffer: ${preserve}, premultipliedAlpha: false });
  const sh = (t, s) => { const x = gl.createShader(t); gl.shaderSource(x, s); gl.compileShader(x); return x; };
  const p = gl.createProgram();
  gl.attachShader(p, sh(gl.VERTEX_SHADER, 'attribute vec2 a; varying vec2 v; void main(){ v = a*0.5+0.5; gl_Position = vec4(a,0.,1.); }'));
  gl.attachShader(p, sh(gl.FRAGMENT_SHADER, 'precision highp float; varying vec2 v; uniform sampler2D t; void main(){ gl_FragColor = vec4(texture2D(t, v).rgb, 1.); }'));
  gl.bindAttribLocation(p, 0, 'a'); gl.linkProgram(p); gl.useProgram(p);
  const b = gl.createBuffer(); gl.bindBuffer(gl.ARRAY_BUFFER, b);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1,-1,1,-1,-1,1,-1,1,1,-1,1,1]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  const tex = gl.createTexture(); gl.bindTexture(gl.TEXTURE_2D, tex);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE); gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1920, 1080, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
  gl.viewport(0, 0, 1920, 1080);
  const frames = (n) => new Promise((done) => { let i = 0; const t0 = performance.now();
    const f = () => { gl.drawArrays(gl.TRIANGLES, 0, 6); if (++i < n) requestAnimationFrame(f); else { const px = new Uint8Array(4); gl.readPixels(0,0,1,1,gl.RGBA,gl.UNSIGNED_BYTE,px); done((performance.now() - t0) / n); } };
    requestAnimationFrame(f); });
  await frames(5);
  const out = [];
  for (let r = 0; r < ${RUNS}; r++) out.push(await frames(30));
  out.sort((a, b) => a - b);
  return out[Math.floor(out.length / 2)];
})()`;

async function main() {
  const browser = await launchChromium();
  try {
    console.log('| antialias | preserveDrawingBuffer | ms a frame (median) |');
    console.log('|---|---|---|');
    for (const antialias of [true, false])
      for (const preserve of [true, false]) {
        const page = await browser.newPage({ viewport: { width: 1000, height: 600 } });
        const ms = (await page.evaluate(PAGE(antialias, preserve))) as number;
        console.log(`| ${antialias} | ${preserve} | ${ms.toFixed(1)} |`);
        await page.close();
      }
  } finally {
    await browser.close();
  }
}
void main();
