// A stranger on the network against the real program's stage server (--sem-janela), over raw
// sockets on loopback: oversized header lists, endless lines, guessed keys, deep JSON, piles of
// idle connections, a document grown by writes. Each case checks the refusal and that the
// server still answers a phone afterwards. Clients use their own loopback addresses, as
// devices on a network do.
import { spawn } from 'node:child_process';
import http from 'node:http';
import http2 from 'node:http2';
import net from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PROGRAM, Program, waitFor } from '../support/programa';

let program: Program;
let port: number;
let httpsPort: number;
let key: string;

interface Answer {
  status: number;
  headers: http.IncomingHttpHeaders;
  text: string;
}

function post(
  path: string,
  headers: Record<string, string>,
  body: string | Buffer,
  localAddress: string,
  onPort = port,
): Promise<Answer> {
  return new Promise((ok, fail) => {
    const req = http.request(
      {
        host: '127.0.0.1',
        port: onPort,
        method: 'POST',
        path,
        agent: false,
        localAddress,
        headers: { 'content-type': 'application/json', 'content-length': String(Buffer.byteLength(body)), ...headers },
      },
      (res) => {
        let text = '';
        res.setEncoding('utf8');
        res.on('data', (c) => (text += c));
        res.on('end', () => ok({ status: res.statusCode!, headers: res.headers, text }));
      },
    );
    req.on('error', fail);
    req.end(body);
  });
}

function get(path: string, localAddress: string, onPort = port): Promise<Answer> {
  return new Promise((ok, fail) => {
    http
      .get({ host: '127.0.0.1', port: onPort, path, agent: false, localAddress }, (res) => {
        let text = '';
        res.setEncoding('utf8');
        res.on('data', (c) => (text += c));
        res.on('end', () => ok({ status: res.statusCode!, headers: res.headers, text }));
      })
      .on('error', fail);
  });
}

async function version(): Promise<number> {
  return JSON.parse((await get('/api/remote-state', '127.0.0.1')).text).version;
}

// Sends raw bytes and collects everything the server sends back until it closes or `until`
// says enough.
function raw(
  localAddress: string,
  chunks: () => AsyncGenerator<Buffer>,
  until: (got: Buffer) => boolean,
  timeoutMs = 20_000,
): Promise<{ got: Buffer; closed: boolean }> {
  return new Promise((ok, fail) => {
    const s = net.connect({ host: '127.0.0.1', port, localAddress });
    let got = Buffer.alloc(0);
    let done = false;
    const finish = (closed: boolean) => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      s.destroy();
      ok({ got, closed });
    };
    const timer = setTimeout(() => finish(false), timeoutMs);
    s.on('data', (d: Buffer) => {
      got = Buffer.concat([got, d]);
      if (until(got)) finish(false);
    });
    s.on('close', () => finish(true));
    s.on('error', (e: NodeJS.ErrnoException) =>
      e.code === 'ECONNRESET' || e.code === 'EPIPE' ? finish(true) : fail(e),
    );
    s.on('connect', async () => {
      for await (const c of chunks()) {
        if (done || s.destroyed) return;
        if (!s.write(c)) await new Promise((r) => s.once('drain', r));
      }
    });
  });
}

// ---- HTTP/2 framing, just what the cases need
function frame(type: number, flags: number, stream: number, payload: Buffer): Buffer {
  const h = Buffer.alloc(9);
  h.writeUIntBE(payload.length, 0, 3);
  h[3] = type;
  h[4] = flags;
  h.writeUInt32BE(stream, 5);
  return Buffer.concat([h, payload]);
}
function hpackInt(value: number, prefixBits: number, first: number): Buffer {
  const max = (1 << prefixBits) - 1;
  if (value < max) return Buffer.from([first | value]);
  const out = [first | max];
  value -= max;
  while (value >= 128) {
    out.push((value & 127) | 128);
    value >>= 7;
  }
  out.push(value);
  return Buffer.from(out);
}
function literalIndexed(name: string, value: string): Buffer {
  return Buffer.concat([
    Buffer.from([0x40]),
    hpackInt(name.length, 7, 0),
    Buffer.from(name),
    hpackInt(value.length, 7, 0),
    Buffer.from(value),
  ]);
}
interface Frame {
  type: number;
  flags: number;
  stream: number;
  payload: Buffer;
}
function frames(buf: Buffer): Frame[] {
  const out: Frame[] = [];
  let i = 0;
  while (i + 9 <= buf.length) {
    const len = buf.readUIntBE(i, 3);
    if (i + 9 + len > buf.length) break;
    out.push({
      type: buf[i + 3],
      flags: buf[i + 4],
      stream: buf.readUInt32BE(i + 5) & 0x7fffffff,
      payload: buf.subarray(i + 9, i + 9 + len),
    });
    i += 9 + len;
  }
  return out;
}
const PREFACE = Buffer.from('PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n');
const GET_ROOT = Buffer.from([0x82, 0x84, 0x86]); // :method GET, :path /, :scheme http

beforeAll(async () => {
  program = await Program.start({ args: ['--sem-janela'] });
  const line = await program.waitForLine('stdout', /^\[palco\] controle do celular em /);
  const m = line.match(/:(\d+)\/remote\?chave=([a-z2-9]{10})$/)!;
  port = Number(m[1]);
  key = m[2];
  httpsPort = JSON.parse((await get('/api/remote-state', '127.0.0.1')).text).httpsPorta;
});
afterAll(async () => {
  expect(await program?.close()).toBe(0);
});

describe('HTTP/2 header lists', () => {
  it('advertises its header list limit and resets a stream whose one-byte references pass it, on a connection that goes on', async () => {
    // one 4,000-byte field enters the header table; each 0xbe byte after it repeats it
    const first = frame(
      1,
      0x4,
      1,
      Buffer.concat([GET_ROOT, literalIndexed('x', 'a'.repeat(4000)), Buffer.alloc(3000, 0xbe)]),
    );
    const later = [3, 5, 7, 9].map((id) => frame(1, 0x4, id, Buffer.concat([GET_ROOT, Buffer.alloc(16000, 0xbe)])));
    // a plain GET / with END_STREAM (and :authority, not indexed)
    const fine = frame(1, 0x5, 11, Buffer.concat([GET_ROOT, Buffer.from([0x01, 9]), Buffer.from('localhost')]));
    const { got } = await raw(
      '127.0.0.21',
      async function* () {
        yield Buffer.concat([PREFACE, frame(4, 0, 0, Buffer.alloc(0)), first, ...later, fine]);
      },
      (b) => frames(b).some((f) => f.type === 1 && f.stream === 11),
    );
    const fs = frames(got);
    const settings = fs.find((f) => f.type === 4 && !(f.flags & 1))!;
    const entries = new Map<number, number>();
    for (let i = 0; i + 6 <= settings.payload.length; i += 6)
      entries.set(settings.payload.readUInt16BE(i), settings.payload.readUInt32BE(i + 2));
    expect(entries.get(0x6)).toBe(64 * 1024); // SETTINGS_MAX_HEADER_LIST_SIZE
    const reset = new Set(fs.filter((f) => f.type === 3).map((f) => f.stream));
    expect([...reset].sort((a, b) => a - b)).toEqual([1, 3, 5, 7, 9]);
    expect(fs.some((f) => f.type === 1 && f.stream === 11)).toBe(true); // the plain GET was answered
  });
});

describe('HTTP/1.1 read buffer', () => {
  it('answers 400 to a chunk size line that never ends instead of reading it forever', async () => {
    let sent = 0;
    const { got } = await raw(
      '127.0.0.22',
      async function* () {
        yield Buffer.from('POST /qualquer HTTP/1.1\r\nhost: 127.0.0.1\r\ntransfer-encoding: chunked\r\n\r\n1;');
        const piece = Buffer.alloc(64 * 1024, 0x61);
        for (; sent < 16 * 1024 * 1024; sent += piece.length) yield piece;
      },
      (b) => b.includes('\r\n\r\n'),
    );
    // the server stops reading long before the client stops sending; its 400 is written first, but
    // closing on bytes still arriving resets the connection, which may discard it on the client
    expect(sent).toBeLessThan(16 * 1024 * 1024);
    if (got.length > 0) expect(got.toString('latin1')).toMatch(/^HTTP\/1\.1 400 /);
  });
});

describe('query of a keyed write', () => {
  it('reads the key from the query exactly, 1,000 writes in a row among hostile requests', async () => {
    // the hostile side fills the server's heap with long targets and bodies of non-NUL bytes
    let stop = false;
    const junk = (async () => {
      while (!stop) {
        await post(`/api/remote-state?x=${'y'.repeat(4000)}`, {}, 'z'.repeat(8000), '127.0.0.23').catch(
          () => undefined,
        );
        await get(`/nada?${'q'.repeat(6000)}`, '127.0.0.23').catch(() => undefined);
      }
    })();
    const before = await version();
    const statuses = new Map<number, number>();
    const agent = new http.Agent({ keepAlive: true, maxSockets: 4 });
    try {
      for (let i = 0; i < 1000; i += 10) {
        const batch = Array.from(
          { length: 10 },
          (_, j) =>
            new Promise<number>((ok, fail) => {
              const body = JSON.stringify({ params: { hue: (i + j) / 1000 } });
              const req = http.request(
                {
                  host: '127.0.0.1',
                  port,
                  method: 'POST',
                  path: `/api/remote-state?chave=${key}`,
                  agent,
                  localAddress: '127.0.0.24',
                  headers: { 'content-type': 'application/json', 'content-length': String(body.length) },
                },
                (res) => {
                  res.resume();
                  res.on('end', () => ok(res.statusCode!));
                },
              );
              req.on('error', fail);
              req.end(body);
            }),
        );
        for (const s of await Promise.all(batch)) statuses.set(s, (statuses.get(s) ?? 0) + 1);
      }
    } finally {
      stop = true;
      agent.destroy();
      await junk;
    }
    expect(Object.fromEntries(statuses)).toEqual({ 200: 1000 });
    expect(await version()).toBe(before + 1000);
  });
});

describe('deeply nested JSON', () => {
  const deep = (n: number) => '{"a":'.repeat(n) + '1' + '}'.repeat(n);
  const cases: [string, number, string][] = [
    ['100,000 objects', 100_000, '{'],
    ['20,000 arrays', 20_000, '['],
    ['33 levels', 33, '{'],
  ];
  it.each(cases)(
    'refuses %s with 400 over HTTP/1.1, h2c and HTTPS h2, and the document stays as it was',
    async (_name, n, open) => {
      const body = open === '{' ? deep(n) : '{"a":' + '['.repeat(n - 1) + ']'.repeat(n - 1) + '}';
      const before = await version();
      const h1 = await post('/api/remote-state', { 'x-remote-key': key }, body, '127.0.0.25');
      expect([h1.status, h1.text]).toEqual([
        400,
        'Failed to parse the request body as JSON: nested deeper than 32 levels',
      ]);
      for (const url of [`http://127.0.0.1:${port}`, `https://127.0.0.1:${httpsPort}`]) {
        const options = { rejectUnauthorized: false, localAddress: '127.0.0.25' }; // handed on to the socket
        const session = http2.connect(url, options);
        try {
          const status = await new Promise<number>((ok, fail) => {
            const req = session.request({
              ':method': 'POST',
              ':path': '/api/remote-state',
              'content-type': 'application/json',
              'x-remote-key': key,
            });
            req.on('response', (h) => ok(Number(h[':status'])));
            req.on('error', fail);
            req.end(body);
          });
          expect(status, url).toBe(400);
        } finally {
          session.close();
        }
      }
      expect(await version()).toBe(before);
    },
  );
  it('takes 32 levels', async () => {
    const r = await post('/api/remote-state', { 'x-remote-key': key }, deep(32), '127.0.0.25');
    expect(r.status).toBe(200);
  });
});

describe('wrong keys', () => {
  it('lets a wrong-key address try a few times, then answers 429 with Retry-After while a right key elsewhere goes through', async () => {
    const attacker = '127.0.0.26';
    const statuses: number[] = [];
    let retryAfter: string | undefined;
    for (let i = 0; i < 12; i++) {
      const r = await post('/api/remote-state', { 'x-remote-key': `zz${String(i).padStart(4, '2')}` }, '{}', attacker);
      statuses.push(r.status);
      if (r.status === 401) expect(r.text).toBe('{"erro":"chave","mensagem":"Leia o QR code do palco."}');
      if (r.status === 429) retryAfter = r.headers['retry-after'];
    }
    expect(statuses.filter((s) => s === 401).length).toBeGreaterThanOrEqual(5);
    expect(statuses.filter((s) => s === 401).length).toBeLessThanOrEqual(6);
    expect(statuses.slice(-5)).toEqual([429, 429, 429, 429, 429]);
    expect(Number(retryAfter)).toBeGreaterThanOrEqual(1);
    // while it waits, even the right key from that address waits: otherwise 429 and 401 would
    // tell guesses apart at full speed
    expect((await post('/api/remote-state', { 'x-remote-key': key }, '{}', attacker)).status).toBe(429);
    // a phone elsewhere is not slowed
    for (let i = 0; i < 20; i++)
      expect((await post('/api/remote-state', { 'x-remote-key': key }, '{}', '127.0.0.27')).status).toBe(200);
    await program.waitForLine('stderr', /^\[palco\] chaves erradas demais de 127\.0\.0\.26: /);
    expect(program.stderr.filter((l) => l.includes('chaves erradas demais de 127.0.0.26')).length).toBe(1);
  });
});

describe('document members', () => {
  it('refuses with 413 a member past its bound and keeps nothing the write brought', async () => {
    const before = await get('/api/remote-state', '127.0.0.28');
    const cases: [string, Record<string, unknown>][] = [
      ['lixo', { lixo: 'x'.repeat(400 * 1024), liveMode: true }],
      [
        'cenas',
        { cenas: Array.from({ length: 600 }, (_, i) => ({ id: `${i}`, nome: 'n', preset: 'waves' })), liveMode: true },
      ],
      ['camadas', { camadas: Array.from({ length: 35_000 }, () => ({ id: 'a', kind: 'shader' })), liveMode: true }],
      ['renderRes', { renderRes: '9'.repeat(1000), liveMode: true }],
    ];
    for (const [member, patch] of cases) {
      const r = await post('/api/remote-state', { 'x-remote-key': key }, JSON.stringify(patch), '127.0.0.28');
      expect(r.status, member).toBe(413);
      expect(JSON.parse(r.text), member).toMatchObject({ erro: 'membro', membro: member });
    }
    const after = JSON.parse((await get('/api/remote-state', '127.0.0.28')).text);
    expect(after.version).toBe(JSON.parse(before.text).version);
    expect(after.liveMode).toBe(false);
    // small members the server does not know are kept, and a real write goes through
    const ok = await post('/api/remote-state', { 'x-remote-key': key }, '{"extra":"v","liveMode":false}', '127.0.0.28');
    expect(ok.status).toBe(200);
  });

  it('keeps at most a few camera signalling entries, and gives the answers only to holders of the key', async () => {
    const ofertas = Object.fromEntries(
      Array.from({ length: 17_000 }, (_, i) => [`r${i}`, { sessao: 's', sdp: 'v=0' }]),
    );
    const w = await post(
      '/api/remote-state',
      { 'x-remote-key': key },
      JSON.stringify({ camCel: { ofertas } }),
      '127.0.0.28',
    );
    expect(w.status).toBe(200);
    expect(Object.keys(JSON.parse(w.text).camCel.ofertas).length).toBe(8);
    const answer = { camCel: { respostas: { mesa: { sessao: 's', sdp: 'a=ice-pwd:segredo' } } } };
    const written = await post('/api/remote-state', { 'x-remote-key': key }, JSON.stringify(answer), '127.0.0.28');
    expect(JSON.parse(written.text).camCel.respostas.mesa.sdp).toBe('a=ice-pwd:segredo');
    const read = await get('/api/remote-state', '127.0.0.28');
    expect(read.text).not.toContain('segredo');
    expect(JSON.parse(read.text).camCel.ofertas).toBeDefined();
  });
});

describe("a stranger's body", () => {
  it('is refused on its headers, before it is sent, over HTTP/1.1 and HTTP/2', async () => {
    const { got } = await raw(
      '127.0.0.32',
      async function* () {
        yield Buffer.from(
          'POST /api/remote-state HTTP/1.1\r\nhost: 127.0.0.1\r\ncontent-type: application/json\r\n' +
            'x-remote-key: errada\r\ncontent-length: 2000000\r\n\r\n{"a":',
        );
      },
      (b) => b.includes('\r\n\r\n'),
    );
    expect(got.toString('latin1')).toMatch(/^HTTP\/1\.1 401 /);
    const session = http2.connect(`http://127.0.0.1:${port}`, {
      localAddress: '127.0.0.32',
    } as http2.SecureClientSessionOptions);
    try {
      const status = await new Promise<number>((ok, fail) => {
        const req = session.request(
          {
            ':method': 'POST',
            ':path': '/api/remote-state',
            'content-type': 'application/json',
            'content-length': '2000000',
          },
          { endStream: false },
        );
        req.on('response', (h) => ok(Number(h[':status'])));
        req.on('error', fail);
        req.write('{"a":');
      });
      expect(status).toBe(401);
    } finally {
      session.destroy();
    }
  });
});

describe('connection places', () => {
  // a half-open HTTP/2 stream: a GET whose END_STREAM never comes
  const halfOpen = Buffer.concat([
    PREFACE,
    frame(4, 0, 0, Buffer.alloc(0)),
    frame(
      1,
      0x4,
      1,
      Buffer.concat([
        Buffer.from([0x82, 0x86]),
        literalIndexed(':path', '/api/remote-state'),
        literalIndexed(':authority', '127.0.0.1'),
      ]),
    ),
  ]);
  const ping = frame(6, 0, 0, Buffer.alloc(8));

  it('leaves stalled addresses their own share only: a new phone writes at once, a polling phone keeps its connection', async () => {
    const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
    const poll = () =>
      new Promise<{ status: number; reused: boolean }>((ok, fail) => {
        const req = http.get(
          { host: '127.0.0.1', port, path: '/api/remote-state', agent, localAddress: '127.0.0.40' },
          (res) => {
            res.resume();
            res.on('end', () => ok({ status: res.statusCode!, reused: req.reusedSocket }));
          },
        );
        req.on('error', fail);
      });
    expect((await poll()).status).toBe(200);
    const sockets: net.Socket[] = [];
    const open = new Map<string, number>();
    try {
      for (const from of ['127.0.0.41', '127.0.0.42', '127.0.0.43', '127.0.0.44']) {
        for (let i = 0; i < 24; i++) {
          const s = net.connect({ host: '127.0.0.1', port, localAddress: from });
          s.on('error', () => undefined);
          s.resume(); // read what the server sends, or its close never shows
          sockets.push(s);
          const up = await new Promise<boolean>((r) => {
            s.once('connect', () => {
              s.write(halfOpen);
              r(true);
            });
            s.once('close', () => r(false));
          });
          if (up) {
            open.set(from, (open.get(from) ?? 0) + 1);
            s.once('close', () => open.set(from, open.get(from)! - 1));
          }
        }
      }
      await waitFor(
        () => ([...open.values()].every((n) => n <= 16) ? true : undefined),
        10_000,
        'each address held to 16',
      );
      const t0 = Date.now();
      const w = await post('/api/remote-state', { 'x-remote-key': key }, '{"liveDwellSec":22}', '127.0.0.45');
      expect(w.status).toBe(200);
      expect(Date.now() - t0).toBeLessThan(1000);
      const again = await poll();
      expect(again).toEqual({ status: 200, reused: true });
    } finally {
      for (const s of sockets) s.destroy();
      agent.destroy();
    }
  });

  it('ends a half-open HTTP/2 stream that pings keep company within the progress deadline', async () => {
    const t0 = Date.now();
    const { closed } = await raw(
      '127.0.0.46',
      async function* () {
        yield halfOpen;
        for (let i = 0; i < 30; i++) {
          await new Promise((r) => setTimeout(r, 1000));
          yield ping;
        }
      },
      () => false,
      25_000,
    );
    expect(closed).toBe(true);
    expect(Date.now() - t0).toBeGreaterThanOrEqual(9_000);
  });
});

describe('connections', () => {
  it('with 128 descriptors, 140 idle sockets from one address cost it only its own oldest, and phones still get in', async () => {
    const child = spawn('prlimit', ['--nofile=128:128', '--', PROGRAM, '--sem-janela'], {
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let out = '';
    child.stdout.on('data', (d) => (out += d));
    const exited = new Promise((ok) => child.once('exit', ok));
    const sockets: net.Socket[] = [];
    try {
      const line = await waitFor(() => out.match(/:(\d+)\/remote\?chave=/), 20_000, 'start-up line');
      const p = Number(line![1]);
      const closed = new Set<number>();
      for (let i = 0; i < 140; i++) {
        const s = net.connect({ host: '127.0.0.1', port: p, localAddress: '127.0.0.29' });
        s.on('error', () => undefined);
        s.on('close', () => closed.add(i));
        s.write('G');
        sockets.push(s);
        await new Promise((r) => s.once('connect', r).once('close', r));
      }
      // phones from other addresses, and one more from the same address, are answered
      for (const from of ['127.0.0.30', '127.0.0.31', '127.0.0.29']) {
        const r = await get('/api/remote-state', from, p);
        expect(r.status, from).toBe(200);
      }
      await waitFor(
        () => (140 - closed.size <= 16 ? true : undefined),
        20_000,
        'the oldest idle sockets to close (16 held at most)',
      );
      // the oldest went first
      expect(closed.has(0)).toBe(true);
      expect(closed.has(139)).toBe(false);
    } finally {
      for (const s of sockets) s.destroy();
      child.kill('SIGTERM');
      await exited;
    }
  });
});

describe('wrong keys across addresses', () => {
  it('compares only a few keys a second over all addresses, while a phone with its session cookie writes from among them', async () => {
    const first = await post('/api/remote-state', { 'x-remote-key': key }, '{}', '127.0.0.50');
    const cookie = String(first.headers['set-cookie']).split(';')[0];
    expect(cookie).toMatch(/^palco-sessao=[0-9a-f]{32}$/);
    const t0 = Date.now();
    const statuses = (
      await Promise.all(
        Array.from({ length: 40 }, async (_, a) => {
          const got: number[] = [];
          for (let i = 0; i < 3; i++)
            got.push(
              (await post('/api/remote-state', { 'x-remote-key': `errada${a}x${i}` }, '{}', `127.0.1.${a + 1}`)).status,
            );
          return got;
        }),
      )
    ).flat();
    const seconds = (Date.now() - t0) / 1000;
    const checked = statuses.filter((s) => s === 401).length;
    expect(checked).toBeLessThanOrEqual(10 + 5 * seconds + 1);
    expect(statuses.filter((s) => s === 429).length).toBe(120 - checked);
    // the phone shares an address with a guesser: its cookie lets its key through
    for (let i = 0; i < 5; i++)
      expect((await post('/api/remote-state', { 'x-remote-key': key, cookie }, '{}', '127.0.1.1')).status).toBe(200);
    expect((await post('/api/remote-state', { 'x-remote-key': key }, '{}', '127.0.1.1')).status).toBe(429);
    await program.waitForLine('stderr', /^\[palco\] chaves erradas demais na rede: /);
    // the network's allowance comes back by itself
    await waitFor(
      async () =>
        (await post('/api/remote-state', { 'x-remote-key': key }, '{}', '127.0.1.200')).status === 200
          ? true
          : undefined,
      10_000,
      'a right key without the cookie to be compared again',
    );
  });
});
