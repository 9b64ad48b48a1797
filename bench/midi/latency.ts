// MIDI latency inside the real program. A virtual controller on a private JACK server (dummy
// backend, 128-frame period) sends control changes 30 ms apart; the source stamps each send on
// the wall clock (microseconds).
//   ours   the desk page's store gets the new `intensity` (stamped in the page with
//          performance.timeOrigin + performance.now(), the same wall clock)
//   peer   a bare RtMidi input in the source's own process, fed by the same JACK server: the
//          floor the transport alone sets
// Then a burst of 2,000 messages: time until the store holds the last value, and the page's
// heap before and after.
// Usage: vite-node bench/midi/latency.ts [messages]   (inside scripts/test-env.sh)
import { cpus, loadavg } from 'node:os';
import { Jack, MidiSource } from '../../tests/support/jack';
import { Program, waitFor } from '../../tests/support/programa';

const N = Number(process.argv[2] ?? 500);
const GAP_MS = 30;

function stats(ms: number[]): string {
  const s = [...ms].sort((a, b) => a - b);
  const at = (q: number) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  return `median ${at(0.5).toFixed(2)} ms, p95 ${at(0.95).toFixed(2)} ms, max ${s[s.length - 1].toFixed(2)} ms (n=${s.length})`;
}

async function main() {
  const server = `prismotron-bench-${process.pid}`;
  const jack = await Jack.start(server);
  const program = await Program.start({ env: jack.env });
  const source = MidiSource.start(jack);
  try {
    const desk = await program.page('/app.html');
    // without a GPU the preview's software WebGL holds the page's thread for most of each frame;
    // the lightest output keeps the desk as responsive as it is on a machine with one
    await desk.evaluate(() => (window as any).__prismotron.getState().setRenderRes('auto'));
    await source.run('abrir Bancada');
    await waitFor(
      () => desk.evaluate(() => (window as any).__prismotron.getState().midiConnected as boolean),
      15_000,
      'connection',
    );
    await desk.evaluate(() => (window as any).__prismotron.getState().setMidiLearnTarget('intensity'));
    await source.run('enviar B0 07 00');
    await waitFor(
      () => desk.evaluate(() => (window as any).__prismotron.getState().midiMappings.length === 1),
      5000,
      'learning',
    );
    await desk.evaluate(() => {
      const w = window as any;
      w.__changes = [];
      w.__prismotron.subscribe((s: any, p: any) => {
        if (s.params.intensity !== p.params.intensity)
          w.__changes.push([performance.timeOrigin + performance.now(), Math.round(s.params.intensity * 127)]);
      });
    });

    const from = source.lines.length;
    await source.run(`medir ${N} ${GAP_MS} B0 07`, N * GAP_MS + 30_000);
    const lines = source.lines.slice(from);
    const sent = lines.filter((l) => l.startsWith('enviado ')).map((l) => l.split(' ').map(Number));
    const echo = lines.filter((l) => l.startsWith('eco ')).map((l) => l.split(' ').map(Number));
    // under load JACK's dummy driver may drop a cycle's MIDI (the peer loses the same ones):
    // each change and echo is matched to the latest send of its value before it
    await new Promise((r) => setTimeout(r, 1000));
    const changes: [number, number][] = await desk.evaluate(() => (window as any).__changes);
    const sendOf = (value: number, at: number) => {
      let best: number | undefined;
      for (const [, , v, us] of sent) if (v === value && us / 1000 <= at) best = us / 1000;
      return best;
    };
    const ours = changes.flatMap(([at, value]) => {
      const t = sendOf(value, at);
      return t === undefined ? [] : [at - t];
    });
    const byIndex = new Map(sent.map(([, i, , us]) => [i, us / 1000]));
    const peer = echo.flatMap(([, , us]) => {
      // echoes carry no value: take the latest send before each
      let best: number | undefined;
      for (const t of byIndex.values()) if (t <= us / 1000) best = t;
      return best === undefined ? [] : [us / 1000 - best];
    });
    console.log(
      `delivered: ${changes.length}/${sent.length} to the desk store, ${echo.length}/${sent.length} to the bare input`,
    );
    console.log(`machine: ${cpus().length} cores, load ${loadavg()[0].toFixed(2)}`);
    console.log(`message in -> desk store changed (ours):      ${stats(ours)}`);
    console.log(`message in -> bare RtMidi input (peer, JACK): ${stats(peer)}`);

    const heap = () =>
      desk.evaluate(async () => {
        (window as any).gc?.();
        return (performance as any).memory?.usedJSHeapSize as number;
      });
    const before = await heap();
    const t0 = Date.now();
    await source.run('rajada 2000 B0 07 99');
    await waitFor(
      () => desk.evaluate(() => Math.round((window as any).__prismotron.getState().params.intensity * 127) === 99),
      30_000,
      'the last value',
    );
    const burstMs = Date.now() - t0;
    const after = await heap();
    const alive = await desk.evaluate(() => document.readyState);
    console.log(
      `burst of 2000: last value in the store after ${burstMs} ms; page ${alive}; JS heap ${(before / 1e6).toFixed(1)} -> ${(after / 1e6).toFixed(1)} MB`,
    );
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
