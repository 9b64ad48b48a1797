// Pictures of the desk window for the README, from the real program under the test display:
// the wide desk with every panel open, the narrow layout, stage mode and one tour stop.
// Usage: vite-node tools/mesa-docs.ts [folder]   (inside scripts/test-env.sh)
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { Program, waitFor, x11Windows } from '../tests/support/programa';

const pause = (ms: number) => new Promise((r) => setTimeout(r, ms));

async function main() {
  const dir = process.argv[2] ?? 'docs';
  const program = await Program.start();
  try {
    const desk = await program.page('/app.html', 60_000);
    await waitFor(
      () => desk.evaluate(() => !!document.querySelector('[data-painel="comunidade"]')),
      60_000,
      'the panels',
    );
    const win = await waitFor(
      async () => (await x11Windows()).find((w) => w.name === 'PRISMOTRON'),
      15_000,
      'the desk window',
    );
    const shot = async (name: string) => {
      await pause(4000);
      const png = join(dir, `${name}.png`);
      execFileSync('import', ['-frame', '-window', win.id, png]);
      execFileSync('cwebp', ['-quiet', '-q', '85', png, '-o', join(dir, `${name}.webp`)]);
      execFileSync('rm', [png]);
      console.log(join(dir, `${name}.webp`));
    };
    await desk.evaluate(() => {
      const s = (window as any).__prismotron.getState();
      s.setRenderRes('auto');
      s.setPreset('kaleidoscope');
      s.setAudioSource('demo');
      s.setAudioStarted(true);
      s.addLayer('particles');
      document.querySelectorAll('details[data-tour]').forEach((d) => ((d as HTMLDetailsElement).open = true));
    });
    await shot('mesa-paineis');

    execFileSync('wmctrl', ['-i', '-r', win.id, '-e', '0,0,0,1000,900']);
    await shot('mesa-estreita');
    execFileSync('wmctrl', ['-i', '-r', win.id, '-e', '0,0,0,1440,900']);

    await desk.evaluate(() => (document.querySelector('[data-tour="tour"]') as HTMLButtonElement).click());
    await waitFor(
      () => desk.evaluate(() => !!document.querySelector('.tour-prismotron') || undefined),
      10_000,
      'the tour',
    );
    await desk.evaluate(() => (document.querySelector('.driver-popover-next-btn') as HTMLButtonElement).click());
    await shot('mesa-tour');
    await desk.evaluate(() => (document.querySelector('.driver-popover-close-btn') as HTMLButtonElement).click());

    await desk.send('Input.dispatchKeyEvent', {
      type: 'keyDown',
      key: 'f',
      code: 'KeyF',
      windowsVirtualKeyCode: 70,
      text: 'f',
    });
    await desk.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'f', code: 'KeyF', windowsVirtualKeyCode: 70 });
    await waitFor(() => desk.evaluate(() => !!document.fullscreenElement || undefined), 10_000, 'stage mode');
    await shot('mesa-palco');
  } finally {
    await program.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
