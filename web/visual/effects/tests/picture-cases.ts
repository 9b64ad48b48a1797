// Moments and parameter sets at which effects are held to their stored pictures
// (fixtures/reference-thumbs.json), and the thumbnail both sides are reduced to.
import type { Pixels, Uniforms } from '../../tests/render-client';

// The costliest effects, whose work per pixel was cut, and others that share the cheaper palette.
export const PICTURE_EFFECTS = [
  'particles',
  'cristal-facetado',
  'enxame-cromado',
  'laser-grid',
  'tinta-agua',
  'fractal-cathedral',
  'liquid-3d',
  'cordilheira',
  'nave-infinita',
  'plasma-storm',
  'coral-turing',
  'caustica-agua',
  'micelio-neural',
  'moire-interferencia',
  'kaleidoscope',
  'neon-liquid',
] as const;

export const RENDER_W = 128;
export const RENDER_H = 72;
/** Each thumbnail pixel is the mean of a BLOCK×BLOCK square of the render. */
export const BLOCK = 4;

export const PICTURE_CASES: Record<string, Uniforms> = {
  quiet: { uTime: 1.3, uColorMode: 1 },
  loud: { uTime: 7.9, uBass: 0.8, uMid: 0.6, uTreble: 0.6, uVolume: 0.7, uComplexity: 1 },
  bent: { uTime: 23.4, uComplexity: 0, uWarp: 1, uZoom: 1.6, uIntensity: 0.3, uColorMode: 3, uBass: 0.3 },
  folded: { uTime: 61, uColorMode: 7, uKaleido: 6, uTreble: 1, uMid: 0.4, uReactivity: 1, uComplexity: 0.5, uHue: 0.4 },
};

/**
 * Effects also held at a larger size, where detail that fades out below about a pixel is drawn:
 * cristal-facetado's lit edges are not drawn at all at RENDER_W×RENDER_H. Their thumbnails are
 * in fixtures/reference-thumbs-large.json.
 */
export const LARGE = {
  effects: ['cristal-facetado', 'nave-infinita', 'liquid-3d'],
  w: 384,
  h: 216,
  block: 8,
} as const;

/** RGB thumbnail (row-major, bottom row first) of a picture, each pixel the mean of a block×block square. */
export function thumbnail(p: Pixels, block: number = BLOCK): Uint8Array {
  const tw = p.width / block;
  const th = p.height / block;
  const out = new Uint8Array(tw * th * 3);
  for (let ty = 0; ty < th; ty++)
    for (let tx = 0; tx < tw; tx++)
      for (let c = 0; c < 3; c++) {
        let s = 0;
        for (let y = 0; y < block; y++) for (let x = 0; x < block; x++) s += p.at(tx * block + x, ty * block + y)[c];
        out[(ty * tw + tx) * 3 + c] = Math.round(s / (block * block));
      }
  return out;
}
