// The desk and the projection window side by side right after a phone's write, for docs/: the
// real program under Xvfb (inside scripts/test-env.sh), a phone as a plain HTTP client of the
// stage server, each window's own screenshot, put together by ffmpeg and encoded by cwebp.
//
//   npx vite-node tools/mesa-e-projecao.ts
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { daLoja, enderecoDoPalco, lerDocumento } from '../tests/support/celular';
import { Program, waitFor, x11Windows } from '../tests/support/programa';

const EFFECT = process.argv[2] ?? 'sacred-geometry';
const out = resolve(__dirname, '../docs/mesa-e-projecao.webp');
const tmp = mkdtempSync(join(tmpdir(), 'mesa-e-projecao-'));

async function main() {
  const program = await Program.start();
  try {
    const { port, key } = await enderecoDoPalco(program);
    const base = `http://127.0.0.1:${port}`;
    const phoneWrite = (patch: unknown) =>
      fetch(`${base}/api/remote-state`, {
        method: 'POST',
        headers: { 'content-type': 'application/json', 'x-remote-key': key },
        body: JSON.stringify(patch),
      });
    const desk = await program.page('/app.html');
    await desk.evaluate(() => (window as any).__PRISMOTRON__.core.invoke('abrir_projecao', {}));
    const stage = await program.page('/stage.html');
    const projection = await waitFor(
      async () => (await x11Windows()).find((w) => /proje/.test(w.name)),
      20_000,
      'the projection window',
    );
    execFileSync('wmctrl', ['-i', '-r', projection.id, '-e', '0,0,0,960,540']);
    // the demonstration beat on the desk, as in a show (it also takes the audio box off the preview)
    await daLoja(desk, `(s.setRenderRes('auto'), s.setAudioSource('demo'), s.setAudioStarted(true), true)`);
    await waitFor(
      async () => (await lerDocumento(base)).audioStarted === true || undefined,
      20_000,
      'the desk publishing',
    );

    // the phone picks an effect for the base layer and a colour, as its Visual tab does
    const doc = await lerDocumento(base);
    await phoneWrite({
      preset: EFFECT,
      camadas: doc.camadas.map((c: any, i: number) => (i === 0 ? { ...c, preset: EFFECT } : c)),
      params: { hue: 0.55, speed: 0.4 },
    });
    for (const page of [desk, stage])
      await waitFor(
        async () =>
          (await daLoja<boolean>(page, `s.preset === ${JSON.stringify(EFFECT)} && s.params.hue === 0.55`)) || undefined,
        20_000,
        'the write in both windows',
      );
    await new Promise((r) => setTimeout(r, 3000)); // the cut to the new effect is over

    writeFileSync(join(tmp, 'mesa.png'), await desk.screenshot());
    writeFileSync(join(tmp, 'projecao.png'), await stage.screenshot());
    const pair = join(tmp, 'par.png');
    execFileSync('ffmpeg', [
      '-v',
      'error',
      '-y',
      '-i',
      join(tmp, 'mesa.png'),
      '-i',
      join(tmp, 'projecao.png'),
      '-filter_complex',
      '[0]scale=-2:720,pad=iw+16:ih:0:0:black[a];[1]scale=-2:720[b];[a][b]hstack',
      '-frames:v',
      '1',
      pair,
    ]);
    execFileSync('cwebp', ['-quiet', '-q', '85', pair, '-o', out]);
    console.log(`wrote ${out}`);
  } finally {
    await program.close();
    rmSync(tmp, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
