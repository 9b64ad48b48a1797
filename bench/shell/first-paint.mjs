// Start-up cost of the desk: from spawning the program to the desk page's first contentful
// paint, and the resident memory of the whole process tree (the program and the web engine's
// helpers) once the desk has painted. The peer is Debian's Chromium opening the same built
// page the same way, in the same run.
//
//   node bench/shell/first-paint.mjs [runs]        (inside scripts/test-env.sh)
//   node bench/shell/first-paint.mjs --once        (one start, for hyperfine)
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync } from 'node:fs';
import { createServer as createHttpServer } from 'node:http';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import WebSocket from 'ws';

const root = resolve(import.meta.dirname, '../..');
const program = process.env.PRISMOTRON_BIN ?? join(root, 'build/shell/prismotron');

const freePort = () =>
  new Promise((ok) => {
    const s = createServer().listen(0, '127.0.0.1', () => {
      const p = s.address().port;
      s.close(() => ok(p));
    });
  });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function pageTarget(port, suffix, deadline) {
  while (Date.now() < deadline) {
    try {
      const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
      const t = list.find((x) => x.type === 'page' && x.url.endsWith(suffix));
      if (t) return t;
    } catch {
      // the program is still starting its DevTools endpoint
    }
    await sleep(20);
  }
  throw new Error('no page ' + suffix);
}

async function firstPaintEpoch(target, deadline) {
  const ws = new WebSocket(target.webSocketDebuggerUrl);
  await new Promise((ok, fail) => (ws.once('open', ok), ws.once('error', fail)));
  let id = 0;
  const ask = (expression) =>
    new Promise((ok) => {
      const me = ++id;
      ws.on('message', function on(d) {
        const m = JSON.parse(d);
        if (m.id === me) {
          ws.off('message', on);
          ok(m.result?.result?.value);
        }
      });
      ws.send(JSON.stringify({ id: me, method: 'Runtime.evaluate', params: { expression, returnByValue: true } }));
    });
  try {
    while (Date.now() < deadline) {
      const v = await ask(
        "(() => { const p = performance.getEntriesByName('first-contentful-paint')[0]; return p ? performance.timeOrigin + p.startTime : null })()",
      );
      if (v) return v;
      await sleep(20);
    }
    throw new Error('no first paint');
  } finally {
    ws.close();
  }
}

function treeRssKiB(pid) {
  const children = new Map();
  for (const d of readdirSync('/proc').filter((x) => /^\d+$/.test(x))) {
    try {
      const ppid = Number(readFileSync(`/proc/${d}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(d));
    } catch {
      // the process ended while being read
    }
  }
  let total = 0;
  const stack = [pid];
  while (stack.length) {
    const p = stack.pop();
    try {
      const m = readFileSync(`/proc/${p}/status`, 'utf8').match(/VmRSS:\s+(\d+)/);
      if (m) total += Number(m[1]);
    } catch {
      // the process ended while being read
    }
    stack.push(...(children.get(p) ?? []));
  }
  return total;
}

// The peer loads the same built files over loopback HTTP.
const types = { html: 'text/html', js: 'text/javascript', css: 'text/css' };
const site = createHttpServer((req, res) => {
  try {
    const path = join(root, 'dist', decodeURIComponent(new URL(req.url, 'http://x').pathname));
    const body = readFileSync(path);
    res.writeHead(200, { 'content-type': types[path.split('.').pop()] ?? 'application/octet-stream' });
    res.end(body);
  } catch {
    res.writeHead(404).end();
  }
}).listen(0, '127.0.0.1');
await new Promise((r) => site.once('listening', r));
const siteUrl = `http://127.0.0.1:${site.address().port}/app.html`;

async function measure(kind) {
  const port = await freePort();
  const home = mkdtempSync(join(tmpdir(), 'prismotron-bench-'));
  const env = {
    ...process.env,
    HOME: home,
    QTWEBENGINE_DISABLE_SANDBOX: '1',
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
  };
  const t0 = Date.now();
  const child =
    kind === 'prismotron'
      ? spawn(program, [], { env, stdio: 'ignore' })
      : spawn(
          '/usr/bin/chromium',
          [
            '--headless=new',
            '--no-sandbox',
            '--disable-background-networking',
            '--disable-component-update',
            '--no-first-run',
            `--user-data-dir=${home}/chromium`,
            `--remote-debugging-port=${port}`,
            '--window-size=1440,900',
            siteUrl,
          ],
          { env, stdio: 'ignore' },
        );
  try {
    const deadline = Date.now() + 30_000;
    const target = await pageTarget(port, 'app.html', deadline);
    const paint = await firstPaintEpoch(target, deadline);
    await sleep(500);
    return { ms: paint - t0, rssMiB: treeRssKiB(child.pid) / 1024 };
  } finally {
    child.kill('SIGTERM');
    await new Promise((r) => child.once('exit', r));
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

try {
  if (process.argv[2] === '--once') {
    await measure('prismotron');
  } else {
    const runs = Number(process.argv[2] ?? 7);
    const results = { prismotron: [], chromium: [] };
    for (let i = 0; i < runs; i++) for (const k of Object.keys(results)) results[k].push(await measure(k));
    for (const [k, rs] of Object.entries(results)) {
      console.log(
        `${k.padEnd(11)} start→first paint median ${median(rs.map((r) => r.ms)).toFixed(0)} ms ` +
          `(min ${Math.min(...rs.map((r) => r.ms)).toFixed(0)}, max ${Math.max(...rs.map((r) => r.ms)).toFixed(0)}, ${runs} runs); ` +
          `resident memory of the process tree ${median(rs.map((r) => r.rssMiB)).toFixed(0)} MiB`,
      );
    }
  }
} finally {
  site.close();
}
