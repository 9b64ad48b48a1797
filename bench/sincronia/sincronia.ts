// Latency and publication figures of the remote state, measured in the real program under
// Xvfb through the DevTools protocol, with real HTTP clients as phones.
import http from 'node:http';
import { Program, waitFor, type CdpPage } from '../../tests/support/programa';

const CHANGES = Number(process.argv[2] ?? 60);
const DEMO_SECONDS = Number(process.argv[3] ?? 30);

let port = 0;
let key = '';
const agent = new http.Agent({ keepAlive: true, maxSockets: 200 });

function request(method: string, body?: unknown, via = agent): Promise<any> {
  return new Promise((ok, fail) => {
    const req = http.request(
      {
        host: '127.0.0.1',
        port,
        method,
        path: '/api/remote-state',
        agent: via,
        headers: { 'content-type': 'application/json', 'x-remote-key': key },
      },
      (res) => {
        let text = '';
        res.on('data', (c) => (text += c));
        res.on('end', () =>
          res.statusCode === 200 ? ok(JSON.parse(text)) : fail(new Error(`status ${res.statusCode}`)),
        );
      },
    );
    req.on('error', fail);
    req.end(body === undefined ? undefined : JSON.stringify(body));
  });
}

// Each page notes the wall-clock time at which its store first holds a given params value.
const WATCH = `(() => {
  const w = window; w.__seen = {};
  w.__prismotron.subscribe((s) => {
    for (const k of ['hue', 'zoom']) { const v = s.params[k]; const key = k + ':' + v; if (!(key in w.__seen)) w.__seen[key] = Date.now(); }
  });
  return true;
})()`;
const seen = (page: CdpPage, key: string) =>
  page.evaluate((k: string) => (window as any).__seen[k] as number | undefined, key);

function stats(ms: number[]): string {
  const s = ms.slice().sort((a, b) => a - b);
  const q = (p: number) => s[Math.min(s.length - 1, Math.floor(p * s.length))];
  return `median ${q(0.5).toFixed(0)} ms, p95 ${q(0.95).toFixed(0)} ms (n=${s.length})`;
}

const pause = (ms: number) => new Promise((r) => setTimeout(r, ms));

async function phoneToBoth(desk: CdpPage, stage: CdpPage, n: number) {
  const toDesk: number[] = [];
  const toStage: number[] = [];
  for (let i = 0; i < n; i++) {
    const hue = Number((0.1 + (i % 80) / 100 + 0.0001 * (i + 1)).toFixed(4));
    const sent = Date.now();
    await request('POST', { params: { hue } });
    const k = `hue:${hue}`;
    const d = await waitFor(() => seen(desk, k), 10_000, 'desk');
    const st = await waitFor(() => seen(stage, k), 10_000, 'projection');
    toDesk.push(d - sent);
    toStage.push(st - sent);
    await pause(150);
  }
  return { toDesk, toStage };
}

async function deskToStage(desk: CdpPage, stage: CdpPage, n: number, base: number) {
  const out: number[] = [];
  for (let i = 0; i < n; i++) {
    const zoom = Number((base + 0.0001 * (i + 1)).toFixed(4));
    const sent = await desk.evaluate((z: number) => {
      (window as any).__prismotron.getState().setParam('zoom', z);
      return Date.now();
    }, zoom);
    const st = await waitFor(() => seen(stage, `zoom:${zoom}`), 10_000, 'projection');
    out.push(st - sent);
    await pause(150);
  }
  return out;
}

/**
 * Phones reading every 120 ms, as the phone page does. Each is a phone of its own: its own
 * keep-alive connection from its own address (127.0.0.2, .3, …; the server holds at most 64
 * connections from one address, as from one device).
 */
function phones(count: number) {
  let stop = false;
  let reads = 0;
  const errors = new Map<string, number>();
  const agents = Array.from(
    { length: count },
    (_, i) => new http.Agent({ keepAlive: true, maxSockets: 1, localAddress: `127.0.0.${i + 2}` } as http.AgentOptions),
  );
  const loops = agents.map(async (via, i) => {
    await pause((i * 120) / count);
    while (!stop) {
      const t = Date.now();
      try {
        await request('GET', undefined, via);
        reads++;
      } catch (e) {
        const what = (e as NodeJS.ErrnoException).code ?? (e as Error).message;
        errors.set(what, (errors.get(what) ?? 0) + 1);
      }
      await pause(Math.max(0, 120 - (Date.now() - t)));
    }
  });
  return {
    async end() {
      stop = true;
      await Promise.all(loops);
      agents.forEach((a) => a.destroy());
      const total = [...errors.values()].reduce((a, b) => a + b, 0);
      return {
        reads,
        errors: total ? `${total} errors (${[...errors].map(([k, n]) => `${k} ×${n}`).join(', ')})` : 'no errors',
      };
    },
  };
}

async function main() {
  const program = await Program.start();
  const line = await program.waitForLine('stdout', /^\[palco\] controle do celular em /);
  const m = line.match(/:(\d+)\/remote\?chave=([a-z2-9]{6})$/)!;
  port = Number(m[1]);
  key = m[2];
  const desk = await program.page('/app.html');
  await desk.evaluate(() => (window as any).__PRISMOTRON__.core.invoke('abrir_projecao', {}));
  const stage = await program.page('/stage.html');
  for (const p of [desk, stage]) await p.evaluate(() => (window as any).__prismotron.getState().setRenderRes('auto'));
  await waitFor(async () => (await request('GET')).audio !== undefined, 30_000, 'the desk publishing');
  await pause(2000);
  for (const p of [desk, stage]) await p.evaluate(WATCH);

  const a = await phoneToBoth(desk, stage, CHANGES);
  console.log(`phone POST → desk store:        ${stats(a.toDesk)}`);
  console.log(`phone POST → projection store:  ${stats(a.toStage)}   (goal: p95 < 150 ms for both)`);
  const quiet = await deskToStage(desk, stage, CHANGES, 1.5);
  console.log(`desk store → projection store:  ${stats(quiet)}   (goal: p95 < 250 ms)`);

  const crowd = phones(100);
  const loaded = await deskToStage(desk, stage, CHANGES, 2.5);
  const { reads, errors } = await crowd.end();
  console.log(`  with 100 phones polling:      ${stats(loaded)}   (${reads} phone reads, ${errors})`);

  // demo audio: the level meter moves every frame
  await desk.evaluate(() => {
    const s = (window as any).__prismotron.getState();
    s.setAudioSource('demo');
    s.setAudioStarted(true);
  });
  await pause(3000);
  const v0 = (await request('GET')).version;
  const e0 = program.stderr.length;
  const p0 = program.stderr.filter((l) => l.startsWith('[palco] a mesa publicou')).length;
  await pause(DEMO_SECONDS * 1000);
  const v1 = (await request('GET')).version;
  const lines = program.stderr.length - e0;
  const pubs = program.stderr.filter((l) => l.startsWith('[palco] a mesa publicou')).length - p0;
  const volume = (await request('GET')).audio?.volume;
  console.log(
    `demo audio ${DEMO_SECONDS} s: ${((v1 - v0) / DEMO_SECONDS).toFixed(2)} versions/s, ${(pubs / DEMO_SECONDS).toFixed(2)} publications/s, ` +
      `${(lines / DEMO_SECONDS).toFixed(2)} stderr lines/s (a publication per level change would be ~16/s); last volume ${volume}`,
  );
  await program.close();
  agent.destroy();
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
