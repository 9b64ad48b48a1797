// Líquido 3D's frame constants: the camera, the blob's radius, the satellites' centres and the
// ripple's depth, and the colours that follow only the clock, as its GLSL once worked them out
// on every pixel (the radius and the satellites at every step of the march).
import type { FrameConstants } from '../frameUniforms';
import { paletteForm, palettesInto } from '../paletteForms';
import { rot3Into } from '../rot3';

/** The camera's yaw and pitch, kept from frame to frame. */
const cameraAngles = new Float64Array(2);
/** Where the palette is read for each colour, kept from frame to frame. */
const positions = new Float64Array(4);

const liquid3d: FrameConstants = {
  uniforms: [
    { name: 'uLiqCamera', kind: 'mat3', size: 9 },
    { name: 'uLiqForma', kind: 'vec3', size: 9 },
    { name: 'uLiqCores', kind: 'vec3', size: 12 },
  ],
  compute(u, out) {
    const camera = out[0];
    const forma = out[1];
    const cores = out[2];
    const t = u.uTime[0] * u.uSpeed[0] * 0.4;
    const beat = u.uBass[0] * u.uReactivity[0];
    cameraAngles[0] = 0.3 * t;
    cameraAngles[1] = 0.4 * Math.sin(0.4 * t);
    rot3Into(cameraAngles, camera);
    forma[0] = 1 + 0.08 * Math.sin(1.2 * t); // the body's radius
    forma[1] = (0.05 + 0.09 * u.uComplexity[0]) * (1 + 0.8 * beat); // the ripple's depth
    forma[2] = 0;
    forma[3] = 1.3 * Math.sin(t); // first satellite
    forma[4] = 1.1 * Math.cos(0.7 * t);
    forma[5] = 0;
    forma[6] = 1.2 * Math.cos(1.3 * t); // second satellite
    forma[7] = 1.2 * Math.sin(t);
    forma[8] = 0.6 * Math.sin(0.5 * t);
    positions[0] = 0.1 * t + 0.3 * beat; // glow
    positions[1] = t + beat; // rim
    positions[2] = 0.15 * t; // halo
    positions[3] = t + u.uTreble[0]; // treble wash
    palettesInto(paletteForm(u.uColorMode[0]), u.uHue, positions, cores);
  },
};

export default liquid3d;
