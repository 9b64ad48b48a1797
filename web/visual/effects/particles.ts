// Particles' frame constants: each layer's two colours and its particle size, which follow only
// the clock, the beat and the layer count, as its GLSL once worked them out on every pixel.
import type { FrameConstants } from '../frameUniforms';
import { paletteForm, palettesInto } from '../paletteForms';

const MAX_LAYERS = 14;
/** Where the palette is read for each colour, kept from frame to frame. */
const tintAt = new Float64Array(MAX_LAYERS);
const coreAt = new Float64Array(MAX_LAYERS);

const particles: FrameConstants = {
  uniforms: [
    { name: 'uPartTint', kind: 'vec3', size: 3 * MAX_LAYERS },
    { name: 'uPartCore', kind: 'vec4', size: 4 * MAX_LAYERS },
  ],
  compute(u, out) {
    const tint = out[0];
    const core = out[1]; // the layer's hue, then its particle size
    const t = u.uTime[0] * u.uSpeed[0] * 0.3;
    const b = u.uBass[0] * u.uReactivity[0];
    const x = u.uComplexity[0];
    const layers = 6 + 8 * x * (1.8 - 0.8 * x);
    for (let i = 0; i < MAX_LAYERS; i++) {
      const fi = i / layers;
      tintAt[i] = fi + 0.3 * t + 0.2 * b;
      coreAt[i] = fi;
      core[4 * i + 3] = 0.11 + 0.05 * Math.sin(2 * t + 6 * fi) + 0.06 * b;
    }
    const form = paletteForm(u.uColorMode[0]);
    palettesInto(form, u.uHue, tintAt, tint);
    palettesInto(form, u.uHue, coreAt, core, 4);
  },
};

export default particles;
