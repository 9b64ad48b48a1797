// Click-to-onLevels delay of the "system" source inside the real program. 100 Hz bursts play
// on the test sound server under an application's name; the moment the server renders each
// burst is taken from parec reading that application's stream (5 ms fragments). From there,
// on the machine's wall clock:
//   ours     the desk page's first audio_niveis reply carrying the burst, and the first levels
//            record the engine delivers with it (the store receives every onLevels record);
//   peer     a plain Web Audio page in headless Chromium capturing the same sound through the
//            browser's own input path and reading an analyser per frame. Chromium lists no
//            monitor sources, so the sink's monitor is offered to it as a remapped source.
// Usage: vite-node bench/audioengine/latency.ts [clicks]   (inside scripts/test-env.sh)
import { spawn } from 'node:child_process';
import { cpus, loadavg } from 'node:os';
import { Program, waitFor } from '../../tests/support/programa';
import { invoke, store } from '../../tests/e2e/audioPage';
import { launchChromium, startSite } from '../../tests/support/browser';
import { LivePlayer, RATE, wallMs } from '../../tests/e2e/audioPlayer';

const CLICKS = Number(process.argv[2] ?? 30);
const APP = { name: 'Clique Teste', id: 'org.teste.clique' };
const BURST = Math.round(0.25 * RATE); // long enough that slow page frames cannot miss it
const GAP_MS = 500;
const SEEN = 0.02; // a rise of the bass by more than this: the burst has arrived

// Every audio_niveis reply and every levels record, with its time and bass.
const OBSERVER = `(() => {
  const w = window;
  const now = () => performance.timeOrigin + performance.now();
  w.__trace = { reply: [], levels: [] };
  // The bridge object is frozen; its replies are read where the page parses them.
  const parse = JSON.parse;
  JSON.parse = function (text, reviver) {
    const v = parse.call(this, text, reviver);
    if (v && typeof v === 'object' && typeof v.bass === 'number' && Array.isArray(v.spectrum)) w.__trace.reply.push([now(), v.bass]);
    return v;
  };
  w.__prismotron.subscribe((s, prev) => {
    if (s.audioLevels !== prev.audioLevels) w.__trace.levels.push([now(), s.audioLevels.bass]);
  });
  return true;
})()`;

// The browser's own capture of the sink's monitor, analysed like the page sources are.
const BROWSER_PEER = `(async () => {
  const w = window;
  const now = () => performance.timeOrigin + performance.now();
  await navigator.mediaDevices.getUserMedia({ audio: true }).then((s) => s.getTracks().forEach((t) => t.stop()));
  const monitor = (await navigator.mediaDevices.enumerateDevices()).find((d) => d.kind === 'audioinput' && /escuta/i.test(d.label));
  if (!monitor) throw new Error('no input over the sink monitor');
  const raw = { echoCancellation: false, noiseSuppression: false, autoGainControl: false };
  const stream = await navigator.mediaDevices.getUserMedia({ audio: { ...raw, deviceId: { exact: monitor.deviceId } } });
  const ctx = new AudioContext();
  const analyser = ctx.createAnalyser();
  analyser.fftSize = 1024;
  analyser.smoothingTimeConstant = 0.78;
  ctx.createMediaStreamSource(stream).connect(analyser);
  const bytes = new Uint8Array(512);
  w.__trace = [];
  const step = () => {
    analyser.getByteFrequencyData(bytes);
    let sum = 0;
    for (let i = 0; i < 30; i++) sum += bytes[i];
    w.__trace.push([now(), sum / 30 / 255]);
    requestAnimationFrame(step);
  };
  requestAnimationFrame(step);
  return monitor.label;
})()`;

function sinkInputOf(id: string): Promise<number> {
  return waitFor(
    () =>
      new Promise<number | undefined>((ok) => {
        const p = spawn('pactl', ['list', 'sink-inputs']);
        let out = '';
        p.stdout.on('data', (d) => (out += d));
        p.on('exit', () => {
          for (const block of out.split(/\n(?=Sink Input #)/)) {
            const m = block.match(/^Sink Input #(\d+)/);
            if (m && block.includes(`application.id = "${id}"`)) return ok(Number(m[1]));
          }
          ok(undefined);
        });
      }),
    10_000,
    'the player stream',
  );
}

// parec on the player's own stream: when the server renders each burst.
function startServerSide(sinkInput: number) {
  const onsets: number[] = [];
  const child = spawn('parec', [
    `--monitor-stream=${sinkInput}`,
    '--raw',
    '--format=s16le',
    `--rate=${RATE}`,
    '--channels=1',
    '--latency-msec=5',
  ]);
  let loud = false;
  let quietSamples = 0;
  child.stdout.on('data', (chunk: Buffer) => {
    const t = wallMs();
    let peak = 0;
    for (let i = 0; i + 1 < chunk.length; i += 2) peak = Math.max(peak, Math.abs(chunk.readInt16LE(i)) / 32768);
    if (peak > 0.05) {
      if (!loud) onsets.push(t);
      loud = true;
      quietSamples = 0;
    } else if ((quietSamples += chunk.length / 2) > RATE * 0.2) loud = false;
  });
  return { onsets, stop: () => child.kill('SIGTERM') };
}

// Between bursts the bass only decays; the first sample after a click that rises above what
// was seen at the click marks the burst's arrival.
// When the trace first rose above the value it had at t, before `until`; null if it did not.
function onsetAfter(t: number, until: number, trace: [number, number][]): number | null {
  const before = [...trace].reverse().find(([ts]) => ts <= t);
  const base = before ? before[1] : 0;
  const hit = trace.find(([ts, v]) => ts > t && v > base + SEEN);
  return hit && hit[0] < until ? hit[0] : null;
}

function onsetTimes(rendered: number[], trace: [number, number][]): (number | null)[] {
  return rendered.map((t, i) => onsetAfter(t, rendered[i + 1] ?? Infinity, trace));
}

// Delay from each rendered burst to the first sample of the trace that rises above the value
// it had at that moment.
function delaysIn(rendered: number[], trace: [number, number][]): number[] {
  return onsetTimes(rendered, trace).flatMap((o, i) => (o === null ? [] : [o - rendered[i]]));
}

function summary(xs: number[]): string {
  if (!xs.length) return 'not seen';
  const s = [...xs].sort((a, b) => a - b);
  const q = (p: number) => s[Math.min(s.length - 1, Math.floor(p * s.length))];
  return `median ${q(0.5).toFixed(1)} ms  p10 ${q(0.1).toFixed(1)}  p90 ${q(0.9).toFixed(1)}  (n=${s.length})`;
}

function pactl(...args: string[]): Promise<string> {
  return new Promise((ok, fail) => {
    const p = spawn('pactl', args);
    let out = '';
    p.stdout.on('data', (d) => (out += d));
    p.on('exit', (code) => (code === 0 ? ok(out.trim()) : fail(new Error(`pactl ${args.join(' ')} failed`))));
  });
}

async function main() {
  const remap = await pactl(
    'load-module',
    'module-remap-source',
    'master=teste.monitor',
    'source_name=escuta',
    'source_properties=device.description=Escuta',
  );
  const player = new LivePlayer(APP);
  await player.silence();
  const site = await startSite();
  const browser = await launchChromium(['--use-fake-ui-for-media-stream']);
  const program = await Program.start();
  try {
    const peerPage = await browser.newPage();
    await peerPage.goto(site.url + '404.html');
    const monitor = await peerPage.evaluate(BROWSER_PEER);
    const desk = await program.page('/app.html');
    await waitFor(() => desk.evaluate(() => !!(window as any).__prismotron), 30_000, 'the desk store');
    await waitFor(
      async () => ((await invoke(desk, 'audio_apps')).ok as { id: string }[] | undefined)?.some((a) => a.id === APP.id),
      10_000,
      'the player among the capturable applications',
    );
    const server = startServerSide(await sinkInputOf(APP.id));
    await invoke(desk, 'audio_capturar', { bundle: APP.id });
    await store(desk, 'setAudioSource', 'system');
    await store(desk, 'setAudioStarted', true);
    await desk.evaluate(OBSERVER);
    await new Promise((r) => setTimeout(r, 2000));

    const frameMs = (page: { evaluate: (f: any) => Promise<any> }) =>
      page.evaluate(
        () =>
          new Promise<number>((ok) => {
            let n = 0;
            const t0 = performance.now();
            const step = () => (++n === 20 ? ok((performance.now() - t0) / 20) : requestAnimationFrame(step));
            requestAnimationFrame(step);
          }),
      ) as Promise<number>;
    const base = await desk.evaluate(() => (window as any).__prismotron.getState().layers[0].id as string);
    const setups: [string, () => Promise<unknown>][] = [
      ['desk renderer idle (no layer drawn)', () => store(desk, 'updateLayer', base, { enabled: false })],
      [
        'desk picture ("waves", output at window size)',
        async () => {
          await store(desk, 'updateLayer', base, { enabled: true });
          await store(desk, 'setRenderRes', 'auto');
          await store(desk, 'setPreset', 'waves');
        },
      ],
    ];
    console.log(
      `${CLICKS} bursts of 250 ms at 100 Hz per setup; peer input "${monitor}"; ${cpus().length} cores, load ${loadavg()[0].toFixed(1)}`,
    );
    for (const [name, prepare] of setups) {
      await prepare();
      await new Promise((r) => setTimeout(r, 1000));
      const frame = await frameMs(desk);
      const peerFrame = await frameMs(peerPage);
      const gap = Math.max(GAP_MS, Math.round(frame * 2 + 700));
      await desk.evaluate(() => ((window as any).__trace = { reply: [], levels: [] }));
      await peerPage.evaluate(() => ((window as any).__trace = []));
      server.onsets.length = 0;
      for (let i = 0; i < CLICKS; i++) {
        await player.play((n) => (n < BURST ? 0.9 * Math.sin((2 * Math.PI * 100 * n) / RATE) : 0));
        await new Promise((r) => setTimeout(r, gap));
      }
      const trace = await desk.evaluate(
        () => (window as any).__trace as { reply: [number, number][]; levels: [number, number][] },
      );
      const peerTrace = (await peerPage.evaluate(() => (window as any).__trace)) as [number, number][];
      const rendered = [...server.onsets];
      console.log(
        `${name}: bursts ${gap} ms apart, ${rendered.length} rendered; desk frame ${frame.toFixed(1)} ms, peer frame ${peerFrame.toFixed(1)} ms`,
      );
      console.log(`  ours, audio_niveis reply in the desk:  ${summary(delaysIn(rendered, trace.reply))}`);
      console.log(`  ours, onLevels in the desk:            ${summary(delaysIn(rendered, trace.levels))}`);
      const replies = onsetTimes(rendered, trace.reply);
      const levels = onsetTimes(rendered, trace.levels);
      const waits = replies.flatMap((r, i) => (r !== null && levels[i] !== null ? [levels[i]! - r] : []));
      console.log(`    of which reply to onLevels:          ${summary(waits)}`);
      console.log(`  peer, browser capture + analyser:      ${summary(delaysIn(rendered, peerTrace))}`);
    }
    server.stop();
    await store(desk, 'setAudioStarted', false);
  } finally {
    await program.close();
    await browser.close();
    await site.close();
    await player.close();
    await pactl('unload-module', remap);
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
