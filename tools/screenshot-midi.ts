// Screenshot of the desk's MIDI panel in the real program with two learned mappings, for the
// README: a private JACK server on its dummy backend and a virtual controller.
// Usage: vite-node tools/screenshot-midi.ts [out.png]   (inside scripts/test-env.sh)
import { writeFileSync } from 'node:fs';
import { Jack, MidiSource } from '../tests/support/jack';
import { Program, waitFor } from '../tests/support/programa';

async function main() {
  const out = process.argv[2] ?? 'docs/midi.png';
  const jack = await Jack.start(`prismotron-shot-${process.pid}`);
  const program = await Program.start({ env: jack.env });
  const source = MidiSource.start(jack);
  try {
    const desk = await program.page('/app.html');
    await source.run('abrir nanoPAD');
    await waitFor(
      () => desk.evaluate(() => (window as any).__prismotron.getState().midiConnected as boolean),
      15_000,
      'connection',
    );
    const learn = async (target: string, message: string) => {
      await desk.evaluate((t) => (window as any).__prismotron.getState().setMidiLearnTarget(t), target);
      await source.run(`enviar ${message}`);
      await waitFor(
        () => desk.evaluate(() => (window as any).__prismotron.getState().midiLearnTarget === null),
        5000,
        'learning',
      );
    };
    await learn('intensity', 'B0 07 40');
    await learn('nextPreset', '99 24 64');
    const clip = await desk.evaluate(() => {
      const panel = document.querySelector('[data-painel="midi"]') as HTMLDetailsElement;
      panel.open = true;
      panel.scrollIntoView();
      const r = panel.getBoundingClientRect();
      return { x: r.x - 8, y: r.y - 8, width: r.width + 16, height: r.height + 16, scale: 1 };
    });
    await new Promise((r) => setTimeout(r, 500));
    const shot = await desk.send('Page.captureScreenshot', { format: 'png', clip });
    writeFileSync(out, Buffer.from(shot.data, 'base64'));
    console.log(out);
  } finally {
    await program.close();
    await source.stop();
    await jack.stop();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
