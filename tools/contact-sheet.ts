// Shared by the README picture tools: a labelled contact sheet of rendered cells, and the
// PNG → WebP step every docs/ picture goes through.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';

const root = resolve(__dirname, '..');

/** Writes docs/<name> from a PNG file. */
export function toWebp(png: string, name: string): void {
  execFileSync('cwebp', ['-quiet', '-q', '86', png, '-o', resolve(root, 'docs', name)]);
}

export interface Cell {
  name: string;
  /** RGBA pixels as read back from GL: rows bottom first. */
  data: number[];
}

/** Lays the cells out four to a row with their names under them and writes the PNG to `out`. */
export async function writeContactSheet(page: Page, cells: Cell[], w: number, h: number, out: string): Promise<void> {
  const png = await page.evaluate(
    ([cells, w, h]) => {
      const cols = 4;
      const rows = Math.ceil(cells.length / cols);
      const label = 22;
      const c = document.createElement('canvas');
      c.width = cols * w;
      c.height = rows * (h + label);
      const g = c.getContext('2d')!;
      g.fillStyle = '#000';
      g.fillRect(0, 0, c.width, c.height);
      cells.forEach((cell, i) => {
        const img = g.createImageData(w, h);
        // GL rows come bottom first
        for (let y = 0; y < h; y++) img.data.set(cell.data.slice((h - 1 - y) * w * 4, (h - y) * w * 4), y * w * 4);
        const x0 = (i % cols) * w;
        const y0 = Math.floor(i / cols) * (h + label);
        g.putImageData(img, x0, y0);
        g.fillStyle = '#fff';
        g.font = '14px sans-serif';
        g.fillText(cell.name, x0 + 8, y0 + h + 16);
      });
      return c.toDataURL('image/png');
    },
    [cells, w, h] as const,
  );
  writeFileSync(out, Buffer.from(png.slice(png.indexOf(',') + 1), 'base64'));
}
