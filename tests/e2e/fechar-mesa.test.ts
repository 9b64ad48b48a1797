// Closing the desk ends the program: with the projection open the desk asks first; staying
// keeps both windows, leaving ends the process (projection included) with status 0.
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, describe, expect, it } from 'vitest';
import { Program, waitFor, x11Windows } from '../support/programa';

const run = promisify(execFile);
let program: Program;

afterAll(async () => {
  await program?.close();
});

describe('closing the desk', () => {
  it('asks while the projection is open, and leaving ends the program', { timeout: 120_000 }, async () => {
    program = await Program.start();
    const desk = await program.page('/app.html');
    await desk.evaluate(() => (window as any).__PRISMOTRON__.core.invoke('abrir_projecao', {}));
    await program.page('/stage.html');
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
    await run('python3', [join(__dirname, '../support/tecla_x11.py'), 'Return']); // answered "Encerrar"
    expect(await program.ended(20_000)).toBe(0);
    expect(await x11Windows()).toEqual([]);
  });
});
