// Cordilheira's frame constants: the flight's position and heading, and the colours that follow
// only the clock and mid (the sun, the sky, the snow), as its GLSL once worked them out on every
// pixel.
import type { FrameConstants } from '../frameUniforms';
import { paletteForm, palettesInto } from '../paletteForms';

const ALT = 9;
/** Where the palette is read for each colour of uCordCores, kept from frame to frame. */
const positions = new Float64Array(3);

const cordilheira: FrameConstants = {
  uniforms: [
    { name: 'uCordOrigem', kind: 'vec3', size: 3 },
    { name: 'uCordRumo', kind: 'mat3', size: 9 },
    { name: 'uCordCores', kind: 'vec3', size: 9 },
  ],
  compute(u, out) {
    const origem = out[0];
    const rumo = out[1];
    const cores = out[2];
    const t = u.uTime[0] * u.uSpeed[0] * 0.5;
    const beat = u.uBass[0] * u.uReactivity[0];
    const warp = u.uWarp[0];
    origem[0] = 0;
    origem[1] = 1.35 * ALT + 1.4 * Math.sin(0.33 * t) + 0.8 * beat;
    origem[2] = 7 * t;
    // rot3(yaw, pitch) (yaw about y times pitch about z), then the bank: rot(bank) on x and y
    const yaw = 0.7 * Math.sin(0.2 * t) * warp;
    const pitch = 0.08 * Math.sin(0.27 * t);
    const bank = 0.2 * Math.sin(0.2 * t) * warp;
    const cy = Math.cos(yaw);
    const sy = Math.sin(yaw);
    const cp = Math.cos(pitch);
    const sp = Math.sin(pitch);
    const cb = Math.cos(bank);
    const sb = Math.sin(bank);
    // rows of rot3: (cy cp, cy sp, sy), (-sp, cp, 0), (-sy cp, -sy sp, cy); the bank mixes the
    // first two. Stored column by column.
    rumo[0] = cb * cy * cp - sb * sp;
    rumo[1] = -sb * cy * cp - cb * sp;
    rumo[2] = -sy * cp;
    rumo[3] = cb * cy * sp + sb * cp;
    rumo[4] = -sb * cy * sp + cb * cp;
    rumo[5] = -sy * sp;
    rumo[6] = cb * sy;
    rumo[7] = -sb * sy;
    rumo[8] = cy;
    const mid = u.uMid[0];
    positions[0] = 0.06 + 0.25 * mid + 0.01 * t; // sun
    positions[1] = 0.58 + 0.15 * mid + 0.01 * t; // sky
    positions[2] = 0.5; // snow
    palettesInto(paletteForm(u.uColorMode[0]), u.uHue, positions, cores);
  },
};

export default cordilheira;
