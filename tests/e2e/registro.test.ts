// The program's log during a show: the stage server's routine lines (the desk's reads of the
// shared state and its publications) only with --verboso; the phone address, a state change,
// is printed either way (on standard output).
import { describe, expect, it } from 'vitest';
import { Program, waitFor } from '../support/programa';

const ROUTINE = /\[palco\] (leituras da mesa|a mesa publicou)/;

/** Starts the program, has the desk publish a sensitivity and waits until the stage server holds it. */
async function publishOnce(args: string[]): Promise<Program> {
  const program = await Program.start({ args });
  const desk = await program.page('/app.html');
  await program.waitForLine('stdout', /\[palco\] controle do celular em /);
  await desk.evaluate(() => (window as any).__prismotron.getState().setSensitivity(2.35));
  await waitFor(
    () =>
      desk.evaluate(async () => {
        const doc = await (window as any).__PRISMOTRON__.core.invoke('estado_remoto', {});
        return doc?.sensitivity === 2.35 || undefined;
      }),
    20_000,
    'the publication in the stage server',
  );
  return program;
}

describe('the log', () => {
  it(
    'holds no routine stage-server lines without --verboso, and both kinds with it',
    { timeout: 120_000 },
    async () => {
      const quiet = await publishOnce([]);
      try {
        expect(quiet.stderr.filter((l) => ROUTINE.test(l))).toEqual([]);
      } finally {
        await quiet.close();
      }

      const verbose = await publishOnce(['--verboso']);
      try {
        await verbose.waitForLine('stderr', /\[palco\] a mesa publicou: .*sensitivity/);
        await verbose.waitForLine('stderr', /\[palco\] leituras da mesa: \d+/);
      } finally {
        await verbose.close();
      }
    },
  );
});
