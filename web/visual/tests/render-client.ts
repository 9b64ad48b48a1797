// Node side of the visual harness: opens harness.html in a Chromium page and wraps its calls.
// Reused by every effect test (see effects.test.ts).
import type { Browser, Page } from 'playwright-core';
import type { Site } from '../../../tests/support/browser';
import type { Layer } from '../../model/layers';
import type { ShowParams } from '../../model/params';
import type { UniformValues } from '../programs';
import type { AudioFrame } from '../uniforms';

export type Uniforms = Partial<UniformValues>;

export class Pixels {
  constructor(
    readonly width: number,
    readonly height: number,
    readonly data: Uint8Array,
  ) {}

  /** RGBA at (x, y), y counted from the bottom row (GL order). */
  at(x: number, y: number): [number, number, number, number] {
    const i = (y * this.width + x) * 4;
    return [this.data[i], this.data[i + 1], this.data[i + 2], this.data[i + 3]];
  }

  /** Mean absolute difference per RGB channel against another picture of the same size (0..255). */
  meanDiff(other: Pixels): number {
    let sum = 0;
    for (let i = 0; i < this.data.length; i += 4)
      for (let c = 0; c < 3; c++) sum += Math.abs(this.data[i + c] - other.data[i + c]);
    return sum / ((this.data.length / 4) * 3);
  }

  /** Standard deviation of luma over the picture (0..255): near 0 for a flat field. */
  lumaSpread(): number {
    const n = this.data.length / 4;
    let s = 0;
    let s2 = 0;
    for (let i = 0; i < this.data.length; i += 4) {
      const l = 0.299 * this.data[i] + 0.587 * this.data[i + 1] + 0.114 * this.data[i + 2];
      s += l;
      s2 += l * l;
    }
    const mean = s / n;
    return Math.sqrt(Math.max(0, s2 / n - mean * mean));
  }

  /** Number of distinct RGB colours, after quantising each channel to `levels` steps. */
  distinctColours(levels = 16): number {
    const seen = new Set<number>();
    const q = (v: number) => Math.min(levels - 1, Math.floor((v / 256) * levels));
    for (let i = 0; i < this.data.length; i += 4)
      seen.add((q(this.data[i]) * levels + q(this.data[i + 1])) * levels + q(this.data[i + 2]));
    return seen.size;
  }
}

export interface EngineHandle {
  width: number;
  height: number;
  set(input: { layers?: Layer[]; params?: ShowParams; audio?: AudioFrame }): Promise<void>;
  frame(nowMs: number): Promise<Pixels>;
}

export class VisualHarness {
  private constructor(readonly page: Page) {}

  static async open(browser: Browser, site: Site): Promise<VisualHarness> {
    const page = await browser.newPage();
    page.on('pageerror', (e) => console.error('[harness]', e.message));
    await page.goto(site.url + 'visual/tests/harness.html');
    await page.waitForFunction(() => window.harnessReady === true);
    return new VisualHarness(page);
  }

  async renderEffect(id: string, w: number, h: number, u: Uniforms = {}): Promise<Pixels> {
    const data = await this.page.evaluate(([id, w, h, u]) => window.visualHarness.renderEffect(id, w, h, u), [
      id,
      w,
      h,
      u,
    ] as const);
    return new Pixels(w, h, Uint8Array.from(data));
  }

  /** `body` is GLSL placed after the shared preamble, with its own `main`. */
  async renderProbe(body: string, w: number, h: number, u: Uniforms = {}): Promise<Pixels> {
    const data = await this.page.evaluate(([b, w, h, u]) => window.visualHarness.renderProbe(b, w, h, u), [
      body,
      w,
      h,
      u,
    ] as const);
    return new Pixels(w, h, Uint8Array.from(data));
  }

  compileAll(): Promise<Record<string, string | null>> {
    return this.page.evaluate(() => window.visualHarness.compileAll());
  }

  programAfterDispose(): Promise<{ before: boolean; after: boolean }> {
    return this.page.evaluate(() => window.visualHarness.programAfterDispose());
  }

  buildError(fragment: string): Promise<string | null> {
    return this.page.evaluate((f) => window.visualHarness.buildError(f), fragment);
  }

  /** Blend stack over uniformly coloured layers (RGBA bytes); returns the resulting RGBA bytes. */
  compositeSolid(slots: { rgba: number[]; enabled: boolean; opacity: number; blend: number }[]): Promise<number[]> {
    return this.page.evaluate((s) => window.visualHarness.compositeSolid(s), slots);
  }

  /** A real renderer on a w×h canvas with output height h (its frames are driven by the test). */
  async engine(w: number, h: number): Promise<EngineHandle> {
    await this.page.evaluate(([w, h]) => window.visualHarness.engineCreate(w, h), [w, h] as const);
    const [cw, ch] = await this.page.evaluate(() => window.visualHarness.engineSize());
    const page = this.page;
    return {
      width: cw,
      height: ch,
      set: (input) => page.evaluate((i) => window.visualHarness.engineSet(i), input as any),
      frame: async (now) =>
        new Pixels(cw, ch, Uint8Array.from(await page.evaluate((n) => window.visualHarness.engineFrame(n), now))),
    };
  }

  close(): Promise<void> {
    return this.page.close();
  }
}
