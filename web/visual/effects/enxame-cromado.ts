// Enxame Cromado's frame constants: the six bodies' centres, the camera, and the colours that
// follow only the clock (the studio's floor and sky, the glow, the rim), as its GLSL once worked
// them out on every pixel.
import type { FrameConstants } from '../frameUniforms';
import { paletteForm, palettesInto } from '../paletteForms';
import { rot3Into } from '../rot3';

/** The camera's yaw and pitch, kept from frame to frame. */
const cameraAngles = new Float64Array(2);
/** Where the palette is read for each colour, kept from frame to frame. */
const positions = new Float64Array(6);

const enxameCromado: FrameConstants = {
  uniforms: [
    { name: 'uEnxCorpos', kind: 'vec3', size: 18 },
    { name: 'uEnxCores', kind: 'vec3', size: 18 },
    { name: 'uEnxCamera', kind: 'mat3', size: 9 },
  ],
  compute(u, out) {
    const corpos = out[0]; // indexed, not destructured: destructuring an array makes an iterator
    const cores = out[1];
    const camera = out[2];
    const t = u.uTime[0] * u.uSpeed[0] * 0.45;
    const scale = 1 + 0.38 * u.uBass[0] * u.uReactivity[0];
    for (let i = 0; i < 6; i++) {
      const a = 2.39996 * i;
      corpos[3 * i] = 1.55 * Math.sin(t * (0.7 + 0.11 * i) + a) * scale;
      corpos[3 * i + 1] = 1.15 * Math.cos(t * (0.55 + 0.09 * i) + 1.7 * a) * scale;
      corpos[3 * i + 2] = 1.35 * Math.sin(t * (0.63 + 0.13 * i) + 2.3 * a) * scale;
    }
    positions[0] = 0.68 + 0.02 * t; // floor
    positions[1] = 0.2 + 0.02 * t; // floor grid
    positions[2] = 0.6 + 0.03 * t; // sky at the horizon
    positions[3] = 0.14 + 0.03 * t; // sky overhead
    positions[4] = 0.12 * t + 0.4; // glow
    positions[5] = 0.2 * t + 0.5; // rim
    palettesInto(paletteForm(u.uColorMode[0]), u.uHue, positions, cores);
    cameraAngles[0] = 0.25 * t;
    cameraAngles[1] = 0.35 * Math.sin(0.37 * t);
    rot3Into(cameraAngles, camera);
  },
};

export default enxameCromado;
