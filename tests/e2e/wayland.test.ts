// The program on a Wayland session, as Debian's and Ubuntu's default desktops run it: under
// weston's headless backend (a compositor with no seat, as a kiosk or a projector-only box has),
// with XWayland and without it.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, chmodSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { Program, waitFor, type CdpPage } from '../support/programa';

interface Weston {
  env: Record<string, string>;
  stop: () => void;
}

let weston: ChildProcess | undefined;
let program: Program | undefined;

afterEach(async () => {
  await program?.close();
  weston?.kill();
  program = weston = undefined;
});

async function startWeston(xwayland: boolean): Promise<Weston> {
  const runtime = mkdtempSync(join(tmpdir(), 'prismotron-wayland-'));
  chmodSync(runtime, 0o700);
  const log = join(runtime, 'weston.log');
  const args = ['--backend=headless-backend.so', '--socket=wl-test', '--width=1280', '--height=720', `--log=${log}`];
  if (xwayland) args.push('--xwayland');
  weston = spawn('weston', args, { env: { ...process.env, XDG_RUNTIME_DIR: runtime }, stdio: 'ignore' });
  await waitFor(() => existsSync(join(runtime, 'wl-test')), 20_000, "weston's socket");
  const env: Record<string, string> = { XDG_RUNTIME_DIR: runtime, WAYLAND_DISPLAY: 'wl-test', DISPLAY: '' };
  if (xwayland) {
    const display = await waitFor(
      () => readFileSync(log, 'utf8').match(/xserver listening on display (:\d+)/)?.[1],
      20_000,
      "weston's X display",
    );
    env.DISPLAY = display;
  }
  return { env, stop: () => weston?.kill() };
}

function invoke(page: CdpPage, command: string, args: Record<string, unknown> = {}) {
  return page.evaluate(async ([c, a]) => (window as any).__PRISMOTRON__.core.invoke(c, a), [command, args] as [
    string,
    Record<string, unknown>,
  ]);
}

// The projection opened from the desk and put full screen fills the compositor's output.
async function projectionFillsTheOutput(p: Program, desk: CdpPage): Promise<void> {
  await invoke(desk, 'abrir_projecao');
  const stage = await p.page('/stage.html');
  await invoke(desk, 'projecao_tela_cheia', { cheia: true });
  const size = await waitFor(
    async () => {
      const s = await stage.evaluate(() => [window.innerWidth, window.innerHeight]);
      return s[0] === 1280 && s[1] === 720 ? s : undefined;
    },
    20_000,
    'the projection full screen at 1280×720',
  );
  expect(size).toEqual([1280, 720]);
}

describe('on a Wayland session', () => {
  it('with XWayland, says it runs its windows through X11 and puts the projection full screen on the output', async () => {
    const w = await startWeston(true);
    program = await Program.start({ env: w.env });
    await program.waitForLine('stderr', /^\[janela\] sessão Wayland: janelas pelo X11 \(XWayland\)/);
    const desk = await program.page('/app.html');
    await projectionFillsTheOutput(program, desk);
  });

  it('without XWayland and without a seat, runs as a native client and lives through text input', async () => {
    const w = await startWeston(false);
    program = await Program.start({ env: w.env });
    await program.waitForLine('stderr', /^\[janela\] sessão Wayland sem XWayland: janelas nativas do Wayland/);
    const desk = await program.page('/app.html');
    // focusing a text field is what reaches the engine's input-method handling
    await desk.evaluate(() => {
      const input = document.createElement('input');
      document.body.append(input);
      input.focus();
      return document.activeElement === input;
    });
    await projectionFillsTheOutput(program, desk);
    expect(await invoke(desk, 'nao_existe').catch((e: Error) => e.message)).toMatch(/comando desconhecido/);
  });
});
