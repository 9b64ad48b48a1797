// Captions: a line or a few lines of text drawn over the finished picture. The text is laid
// out on a 2D canvas of the output's size, uploaded as a texture, and blended over the screen
// through the plain or the keystone vertex stage, so it follows the mapped quad.
import '@fontsource/orbitron/latin-700.css';
import { TEXTURE_VERTEX_SHADER } from './compositor';
import type { KeystoneCorners } from '../model/keystone';
import { applyKeystone, KEYSTONE_VERTEX_SHADER, keystoneLocations, type KeystoneLocations } from './keystoneStage';
import { linkProgram } from './gl/program';

import type { Caption } from '../model/captionText';

export type { Caption };

export const CAPTION_GLOW = 'rgba(255,46,200,0.7)';
export const CAPTION_STROKE = 'rgba(0,0,0,0.92)';
const WRAP_WIDTH = 0.86;
const LINE_HEIGHT = 1.25;
const MARGIN = 0.06;
const DEFAULT_SIZE = 0.07;
const MIN_FONT_PX = 12;

const CAPTION_FRAGMENT_SHADER = `precision mediump float;
varying vec2 vUv;
uniform sampler2D uTex;
void main() { gl_FragColor = texture2D(uTex, vUv); }
`;

/** Font size in pixels for a caption size (fraction of the output height). */
export function captionFontPx(size: number, height: number): number {
  return Math.max(MIN_FONT_PX, Math.round(size * height));
}

/** Greedy lines no wider than maxWidth; a word wider than that stands alone. */
export function wrapWords(text: string, maxWidth: number, measure: (s: string) => number): string[] {
  const words = text.split(/\s+/).filter(Boolean);
  const lines: string[] = [];
  let line = '';
  for (const w of words) {
    const candidate = line ? `${line} ${w}` : w;
    if (line && measure(candidate) > maxWidth) {
      lines.push(line);
      line = w;
    } else {
      line = candidate;
    }
  }
  if (line) lines.push(line);
  return lines;
}

/** The centre of the first line for a block of `count` lines of height lh. */
export function firstLineY(position: string | undefined, count: number, lh: number, height: number): number {
  const block = count * lh;
  const margin = MARGIN * height;
  if (position === 'top') return margin + lh / 2;
  if (position === 'center') return height / 2 - block / 2 + lh / 2;
  return height - margin - block + lh / 2;
}

function fontFamily(): string {
  let name = '';
  try {
    name = getComputedStyle(document.documentElement).getPropertyValue('--font-orbitron').trim();
  } catch {
    /* no document style: the default name */
  }
  return `${name || 'Orbitron'}, system-ui, sans-serif`;
}

/** A blank caption text counts as none. */
export function normaliseCaption(c: Caption | null): Caption | null {
  return c && typeof c.text === 'string' && c.text.trim() ? c : null;
}

export class CaptionPass {
  private caption: Caption | null = null;
  private dirty = false;
  private width = 0;
  private height = 0;
  private canvas: HTMLCanvasElement | null = null;
  private texture: WebGLTexture | null = null;
  private program: WebGLProgram | null = null;
  private mappedProgram: WebGLProgram | null = null;
  private corners: KeystoneLocations | null = null;
  /** The sampler's location in each program, looked up once: a lookup makes a new object each time. */
  private tex: WebGLUniformLocation | null = null;
  private mappedTex: WebGLUniformLocation | null = null;
  /** The font the last drawing wanted and the page had not loaded yet. */
  private waitingFont: string | null = null;

  constructor(private readonly gl: WebGLRenderingContext) {}

  set(caption: Caption | null): void {
    this.caption = normaliseCaption(caption);
    this.dirty = true;
  }

  get current(): Caption | null {
    return this.caption;
  }

  /** Draws over whatever is bound (the screen), after the picture; nothing when there is no caption. */
  draw(width: number, height: number, keystone: KeystoneCorners | null): void {
    if (!this.caption) return;
    const gl = this.gl;
    if (this.dirty || width !== this.width || height !== this.height) this.redraw(width, height);
    const mapped = keystone !== null;
    const program = mapped ? this.mappedProgram! : this.program!;
    gl.useProgram(program);
    if (mapped) applyKeystone(gl, this.corners!, keystone);
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, this.texture);
    gl.uniform1i(mapped ? this.mappedTex : this.tex, 0);
    gl.enable(gl.BLEND);
    // Colour blends by the caption's alpha; the canvas's own alpha stays opaque.
    gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA, gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
    gl.drawArrays(gl.TRIANGLES, 0, 6);
    gl.disable(gl.BLEND);
  }

  private ensureResources(): void {
    if (this.texture) return;
    const gl = this.gl;
    this.canvas = document.createElement('canvas');
    this.texture = gl.createTexture();
    if (!this.texture) throw new Error('WebGL: failed to create caption texture');
    gl.bindTexture(gl.TEXTURE_2D, this.texture);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    this.program = linkProgram(gl, TEXTURE_VERTEX_SHADER, CAPTION_FRAGMENT_SHADER);
    this.mappedProgram = linkProgram(gl, KEYSTONE_VERTEX_SHADER, CAPTION_FRAGMENT_SHADER);
    this.corners = keystoneLocations(gl, this.mappedProgram);
    this.tex = gl.getUniformLocation(this.program, 'uTex');
    this.mappedTex = gl.getUniformLocation(this.mappedProgram, 'uTex');
  }

  private redraw(width: number, height: number): void {
    this.ensureResources();
    const caption = this.caption!;
    const canvas = this.canvas!;
    canvas.width = width;
    canvas.height = height;
    const ctx = canvas.getContext('2d')!;
    ctx.clearRect(0, 0, width, height);
    const px = captionFontPx(caption.size ?? DEFAULT_SIZE, height);
    const font = `700 ${px}px ${fontFamily()}`;
    ctx.font = font;
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.lineJoin = 'round';
    const lines = wrapWords(caption.text, WRAP_WIDTH * width, (s) => ctx.measureText(s).width);
    const lh = LINE_HEIGHT * px;
    let y = firstLineY(caption.position, lines.length, lh, height);
    ctx.shadowColor = CAPTION_GLOW;
    ctx.shadowBlur = 0.4 * px;
    ctx.lineWidth = 0.18 * px;
    ctx.strokeStyle = CAPTION_STROKE;
    ctx.fillStyle = caption.color || '#ffffff';
    for (const line of lines) {
      ctx.strokeText(line, width / 2, y);
      ctx.fillText(line, width / 2, y);
      y += lh;
    }
    const gl = this.gl;
    gl.bindTexture(gl.TEXTURE_2D, this.texture);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, canvas);
    this.width = width;
    this.height = height;
    this.dirty = false;
    this.redrawWhenFontArrives(font);
  }

  /** Text laid out with a fallback font is drawn again once the caption font has loaded. */
  private redrawWhenFontArrives(font: string): void {
    const fonts = typeof document !== 'undefined' ? document.fonts : undefined;
    if (!fonts || this.waitingFont === font) return;
    let ready: boolean;
    try {
      ready = fonts.check(font);
    } catch {
      return;
    }
    if (ready) return;
    this.waitingFont = font;
    fonts
      .load(font)
      .then((faces) => {
        if (this.waitingFont !== font) return;
        this.waitingFont = null;
        if (faces.length) this.dirty = true;
      })
      .catch(() => {
        if (this.waitingFont === font) this.waitingFont = null;
      });
  }

  /** After a lost context came back: everything is made again on the next draw. */
  restore(): void {
    this.texture = this.program = this.mappedProgram = null;
    this.corners = null;
    this.dirty = true;
  }

  dispose(): void {
    const gl = this.gl;
    if (this.texture) gl.deleteTexture(this.texture);
    if (this.program) gl.deleteProgram(this.program);
    if (this.mappedProgram) gl.deleteProgram(this.mappedProgram);
    this.texture = this.program = this.mappedProgram = null;
    this.canvas = null;
  }
}
