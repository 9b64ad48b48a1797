// The projection window's full screen and the desk's close, as the operator meets them: Esc in
// the full-screen projection and the desk's "Tela cheia" both take it out of full screen;
// closing the desk ends the program, asking first while the projection is open.
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Program, waitFor, x11Windows, type CdpPage } from '../support/programa';

const run = promisify(execFile);
const key = (name: string) => run('python3', [join(__dirname, '../support/tecla_x11.py'), name]);
let program: Program;
let desk: CdpPage;

beforeAll(async () => {
  program = await Program.start();
  desk = await program.page('/app.html');
  await desk.evaluate(() => (window as any).__PRISMOTRON__.core.invoke('abrir_projecao', {}));
  await program.page('/stage.html');
});
afterAll(async () => {
  await program?.close();
});

/** The projection window once it covers the whole 1920 × 1080 display (or once it no longer does). */
const projectionFull = (full: boolean) =>
  waitFor(
    async () => {
      const w = (await x11Windows()).find((x) => x.name !== 'PRISMOTRON');
      return w && (w.width === 1920 && w.height === 1080) === full ? w : undefined;
    },
    15_000,
    full ? 'the projection in full screen' : 'the projection out of full screen',
  );

describe('the projection window and the desk', () => {
  it('Esc in the full-screen projection and the desk’s "Tela cheia" both leave full screen', async () => {
    const toggle = () =>
      desk.evaluate(() =>
        [...document.querySelectorAll('button')].find((b) => b.textContent === 'Tela cheia')!.click(),
      );
    // the panel's button shows once the desk has opened the projection itself
    await desk.evaluate(() =>
      [...document.querySelectorAll('button')].find((b) => b.textContent === 'Abrir projeção')!.click(),
    );
    await waitFor(
      () => desk.evaluate(() => [...document.querySelectorAll('button')].some((b) => b.textContent === 'Tela cheia')),
      10_000,
      'the "Tela cheia" button',
    );
    await toggle();
    const projection = await projectionFull(true);
    await toggle();
    await projectionFull(false);

    await toggle();
    await projectionFull(true);
    await run('wmctrl', ['-i', '-a', projection.id]);
    await key('Escape');
    await projectionFull(false);
  });

  it(
    'closing the desk asks while the projection is open, and leaving ends the program',
    { timeout: 120_000 },
    async () => {
      const windows = await waitFor(
        async () => {
          const list = await x11Windows();
          return list.length === 2 ? list : undefined;
        },
        20_000,
        'the desk and the projection windows',
      );
      const deskWindow = windows.find((w) => w.name === 'PRISMOTRON')!;
      // the window manager's close, as the title bar's button sends it
      const closeAndAsk = async () => {
        await run('wmctrl', ['-i', '-c', deskWindow.id]);
        return waitFor(
          async () => (await x11Windows()).find((w) => !windows.some((o) => o.id === w.id)),
          15_000,
          'the question before closing',
        );
      };

      let question = await closeAndAsk();
      expect(question.name).toBe('Encerrar o PRISMOTRON');
      await run('wmctrl', ['-i', '-c', question.id]); // answered "Ficar": both windows stay
      await waitFor(async () => ((await x11Windows()).length === 2 ? true : undefined), 10_000, 'the question to go');
      expect(await desk.evaluate(() => document.readyState)).toBe('complete');

      question = await closeAndAsk();
      await run('wmctrl', ['-i', '-a', question.id]);
      await key('Return'); // answered "Encerrar"
      expect(await program.ended(20_000)).toBe(0);
      expect(await x11Windows()).toEqual([]);
    },
  );
});
