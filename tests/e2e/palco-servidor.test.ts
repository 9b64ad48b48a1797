// The stage server of the real program (started with --sem-janela) over real sockets: plain
// HTTP/1.1, HTTP/2 with prior knowledge (h2c), and HTTPS with HTTP/2 and HTTP/1.1 via ALPN.
import http from 'node:http';
import http2 from 'node:http2';
import https from 'node:https';
import tls from 'node:tls';
import { X509Certificate } from 'node:crypto';
import { gunzipSync } from 'node:zlib';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium } from '../support/browser';
import { Program } from '../support/programa';

type Proto = 'http/1.1' | 'h2c' | 'https h2' | 'https http/1.1';
interface Answer {
  status: number;
  headers: Record<string, string>;
  body: Buffer;
  text: string;
}

let program: Program;
let address: string; // the phone address from the start-up line
let port: number;
let httpsPort: number;
let key: string;

// What every answer says to a browser: the pages are this server's own, so nothing is open
// to other origins, nothing is sniffed, nothing may frame them.
function expectGuarded(r: Answer, what: string) {
  expect(r.headers['access-control-allow-origin'], what).toBeUndefined();
  expect(r.headers['x-content-type-options'], what).toBe('nosniff');
  expect(r.headers['content-security-policy'], what).toContain("frame-ancestors 'none'");
  expect(r.headers['content-security-policy'], what).toContain("connect-src 'self'");
}
const INITIAL_ORDER = [
  'audioSource',
  'audioStarted',
  'camCel',
  'camadas',
  'cameraAtual',
  'cameraLigada',
  'cameras',
  'cenaAtiva',
  'cenas',
  'comando',
  'comandoFeito',
  'httpsPorta',
  'liveDwellSec',
  'liveMode',
  'lookAtivo',
  'params',
  'preset',
  'rack',
  'renderRes',
  'sensitivity',
  'transicaoCorte',
  'updatedAt',
  'version',
];

function flat(h: Record<string, unknown>): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [k, v] of Object.entries(h)) if (!k.startsWith(':') && v !== undefined) out[k] = String(v);
  return out;
}

// keep-alive, as phones poll: every read below also checks that answers on a kept connection
// follow each write
const agents = {
  http: new http.Agent({ keepAlive: true, maxSockets: 1 }),
  https: new https.Agent({ keepAlive: true, maxSockets: 1, rejectUnauthorized: false }),
};
// each protocol's cases come from their own loopback address, as phones do: the server limits
// wrong keys per client address, and the cases below send a few each
const SOURCE: Record<Proto, string> = {
  'http/1.1': '127.0.0.11',
  h2c: '127.0.0.12',
  'https h2': '127.0.0.13',
  'https http/1.1': '127.0.0.14',
};

async function h1(
  secure: boolean,
  method: string,
  path: string,
  headers: Record<string, string>,
  body?: Buffer | string,
): Promise<Answer> {
  const lib = secure ? https : http;
  const localAddress = SOURCE[secure ? 'https http/1.1' : 'http/1.1'];
  return new Promise((ok, fail) => {
    const req = lib.request(
      {
        host: '127.0.0.1',
        port: secure ? httpsPort : port,
        method,
        path,
        headers,
        rejectUnauthorized: false,
        agent: secure ? agents.https : agents.http,
        localAddress,
      },
      (res) => {
        const parts: Buffer[] = [];
        res.on('data', (c) => parts.push(c));
        res.on('end', () => {
          const b = Buffer.concat(parts);
          ok({ status: res.statusCode!, headers: flat(res.headers), body: b, text: b.toString('utf8') });
        });
      },
    );
    req.on('error', fail);
    // Node sends a DELETE body without a length unless told; the server would rightly read
    // it as the start of the next request
    if (body !== undefined) req.setHeader('content-length', Buffer.byteLength(body));
    req.end(body);
  });
}

async function h2(
  secure: boolean,
  method: string,
  path: string,
  headers: Record<string, string>,
  body?: Buffer | string,
): Promise<Answer> {
  // localAddress is handed on to the socket
  const localAddress = SOURCE[secure ? 'https h2' : 'h2c'];
  const tlsOptions = { rejectUnauthorized: false, ALPNProtocols: ['h2'], localAddress };
  const plainOptions = { protocol: 'http:' as const, localAddress };
  const session = secure
    ? http2.connect(`https://127.0.0.1:${httpsPort}`, tlsOptions)
    : http2.connect(`http://127.0.0.1:${port}`, plainOptions);
  try {
    return await new Promise((ok, fail) => {
      session.on('error', fail);
      const req = session.request({ ':method': method, ':path': path, ...headers }, { endStream: body === undefined });
      let head: Record<string, unknown> = {};
      const parts: Buffer[] = [];
      req.on('response', (h) => (head = h));
      req.on('data', (c: Buffer) => parts.push(c));
      req.on('end', () => {
        const b = Buffer.concat(parts);
        ok({ status: Number(head[':status']), headers: flat(head), body: b, text: b.toString('utf8') });
      });
      req.on('error', fail);
      if (body !== undefined) req.end(body);
    });
  } finally {
    session.close();
  }
}

function ask(proto: Proto, method: string, path: string, headers: Record<string, string> = {}, body?: Buffer | string) {
  switch (proto) {
    case 'http/1.1':
      return h1(false, method, path, headers, body);
    case 'https http/1.1':
      return h1(true, method, path, headers, body);
    case 'h2c':
      return h2(false, method, path, headers, body);
    case 'https h2':
      return h2(true, method, path, headers, body);
  }
}

const JSON_TYPE = { 'content-type': 'application/json' };

beforeAll(async () => {
  program = await Program.start({ args: ['--sem-janela'] });
  const line = await program.waitForLine('stdout', /^\[palco\] controle do celular em /);
  address = line.replace('[palco] controle do celular em ', '');
  const m = address.match(/^http:\/\/(\d+\.\d+\.\d+\.\d+):(\d+)\/remote\?chave=([a-z2-9]{10})$/);
  expect(m, line).not.toBeNull();
  port = Number(m![2]);
  key = m![3];
  const doc = JSON.parse((await h1(false, 'GET', '/api/remote-state', {})).text);
  httpsPort = doc.httpsPorta;
  expect(httpsPort).toBeGreaterThan(0);
});
afterAll(async () => {
  agents.http.destroy();
  agents.https.destroy();
  const code = await program?.close();
  expect(code).toBe(0); // SIGTERM ends --sem-janela cleanly
});

describe.each<Proto>(['http/1.1', 'h2c', 'https h2', 'https http/1.1'])('stage server over %s', (proto) => {
  it('serves the document without a key, members in byte order, floats with their point', async () => {
    const r = await ask(proto, 'GET', '/api/remote-state');
    expect(r.status).toBe(200);
    expect(r.headers['content-type']).toBe('application/json');
    const doc = JSON.parse(r.text);
    const initial = INITIAL_ORDER.filter((k) => k in doc);
    expect(Object.keys(doc).filter((k) => INITIAL_ORDER.includes(k))).toEqual(initial);
    expect(Object.keys(doc)).toEqual([...Object.keys(doc)].sort());
    expect(r.text).toMatch(/"speed":1\.0[,}]/);
    expectGuarded(r, 'document');
    expect(r.headers['etag']).toMatch(/^"[^"]+"$/);
    expect(r.headers['cache-control']).toBe('no-cache');
    if (proto === 'http/1.1') {
      // the same answer on a connection that closes after it (the general path)
      const once = await ask(proto, 'GET', '/api/remote-state', { connection: 'close' });
      expect(once.text).toBe(r.text);
      const { connection: _a, 'keep-alive': _b, ...rest } = once.headers;
      const { connection: _c, 'keep-alive': _d, ...restKept } = r.headers;
      expect(rest).toEqual(restKept);
    }
    const head = await ask(proto, 'HEAD', '/api/remote-state');
    expect([head.status, head.body.length, head.headers['content-type']]).toEqual([200, 0, 'application/json']);
  });

  it('takes the key from the header first, then from the query, case-sensitively', async () => {
    const wrong = key === 'aaaaaa' ? 'bbbbbb' : 'aaaaaa';
    const cases: [string, string, Record<string, string>, number][] = [
      ['right header, wrong query', `/api/remote-state?chave=${wrong}`, { 'x-remote-key': key }, 200],
      ['wrong header, right query', `/api/remote-state?chave=${key}`, { 'x-remote-key': wrong }, 401],
      ['query only', `/api/remote-state?outra=1&chave=${key}`, {}, 200],
      ['upper-case key', '/api/remote-state', { 'x-remote-key': key.toUpperCase() }, 401],
      ['unreadable header, right query', `/api/remote-state?chave=${key}`, { 'x-remote-key': 'chav\xe9' }, 200],
      ['unreadable header, no query', '/api/remote-state', { 'x-remote-key': 'chav\xe9' }, 401],
      ['no key', '/api/remote-state', {}, 401],
    ];
    for (const [name, path, headers, status] of cases) {
      const before = JSON.parse((await ask(proto, 'GET', '/api/remote-state')).text).version;
      const r = await ask(proto, 'POST', path, { ...JSON_TYPE, ...headers }, JSON.stringify({ rack: { mix: 0.5 } }));
      expect(r.status, name).toBe(status);
      expect(r.headers['content-type'], name).toBe('application/json');
      const after = JSON.parse((await ask(proto, 'GET', '/api/remote-state')).text).version;
      if (status === 401) {
        expect(r.text, name).toBe('{"erro":"chave","mensagem":"Leia o QR code do palco."}');
        expect(after, name).toBe(before);
      } else {
        expect(JSON.parse(r.text).version, name).toBeGreaterThan(before);
      }
    }
  });

  it('stamps writes, answers a stale seVersao with conflito and stores nothing of it', async () => {
    const cur = JSON.parse((await ask(proto, 'GET', '/api/remote-state')).text);
    const t0 = Date.now();
    const w = JSON.parse(
      (
        await ask(
          proto,
          'POST',
          '/api/remote-state',
          { ...JSON_TYPE, 'x-remote-key': key },
          JSON.stringify({
            seVersao: cur.version,
            version: 999,
            updatedAt: 5,
            comando: { nome: 'cena', id: 'a1', valor: 'c1' },
          }),
        )
      ).text,
    );
    expect(w.version).toBe(cur.version + 1);
    expect(w.updatedAt).toBeGreaterThanOrEqual(t0 - 1000);
    const w2 = JSON.parse(
      (
        await ask(
          proto,
          'POST',
          '/api/remote-state',
          { ...JSON_TYPE, 'x-remote-key': key },
          JSON.stringify({ comando: { nome: 'palco-entrar', id: 'a2' } }),
        )
      ).text,
    );
    // a new command replaces the last one whole: it never inherits the previous one's valor
    expect(w2.comando).toEqual({ id: 'a2', nome: 'palco-entrar' });
    const stale = await ask(
      proto,
      'POST',
      '/api/remote-state',
      { ...JSON_TYPE, 'x-remote-key': key },
      JSON.stringify({ seVersao: cur.version, preset: 'waves' }),
    );
    expect(stale.status).toBe(200);
    expect(JSON.parse(stale.text)).toMatchObject({ conflito: true, version: w2.version, preset: w2.preset });
    const after = JSON.parse((await ask(proto, 'GET', '/api/remote-state')).text);
    expect(after.conflito).toBeUndefined();
    expect(after.version).toBe(w2.version);
  });

  it('weighs the key before the body, and refuses bodies and queries it cannot read', async () => {
    const big = Buffer.alloc(2 * 1024 * 1024 + 1, 0x20);
    const cases: [string, string, Record<string, string>, Buffer | string, number][] = [
      // a stranger's body is never parsed
      ['not JSON, wrong key', '/api/remote-state', { ...JSON_TYPE, 'x-remote-key': 'errada' }, '{"a":', 401],
      ['not JSON, right key', '/api/remote-state', { ...JSON_TYPE, 'x-remote-key': key }, '{"a":', 400],
      ['no content type', '/api/remote-state', { 'x-remote-key': key }, '{}', 415],
      ['text content type', '/api/remote-state', { 'content-type': 'text/plain', 'x-remote-key': key }, '{}', 415],
      ['undecodable query', '/api/remote-state?chave=%zz', JSON_TYPE, '{}', 400],
      ['query that is not UTF-8', `/api/remote-state?chave=%ff`, { ...JSON_TYPE, 'x-remote-key': key }, '{}', 400],
      ['body over 2 MiB', '/api/remote-state', { ...JSON_TYPE, 'x-remote-key': key }, big, 413],
      ['a list as the whole patch', '/api/remote-state', { ...JSON_TYPE, 'x-remote-key': key }, '[1,2]', 400],
      [
        'a +json type is JSON',
        '/api/remote-state',
        { 'content-type': 'application/merge-patch+json; charset=utf-8', 'x-remote-key': key },
        '{"liveMode":false}',
        200,
      ],
    ];
    for (const [name, path, headers, body, status] of cases) {
      const r = await ask(proto, 'POST', path, headers, body);
      expect(r.status, name).toBe(status);
    }
    const doc = JSON.parse((await ask(proto, 'GET', '/api/remote-state')).text);
    expect(typeof doc.version).toBe('number'); // the list did not replace the document
  });

  it('answers 405 for other methods on the API path and allows no other origin', async () => {
    for (const method of ['PUT', 'DELETE', 'PATCH']) {
      const r = await ask(proto, method, '/api/remote-state', JSON_TYPE, '{}');
      expect(r.status, method).toBe(405);
      expectGuarded(r, method);
    }
    // a page elsewhere asking leave to write with the key is not given it
    const pre = await ask(proto, 'OPTIONS', '/api/remote-state', {
      origin: 'http://celular.exemplo',
      'access-control-request-method': 'POST',
      'access-control-request-headers': 'x-remote-key,content-type',
    });
    expect(pre.status).toBe(405);
    expectGuarded(pre, 'preflight');
    expect(pre.headers['access-control-allow-headers']).toBeUndefined();
  });

  it('answers only to its own address: an IP literal or localhost, never a rebound name', async () => {
    const cases: [string, number][] = [
      [`127.0.0.1:${port}`, 200],
      [`localhost:${port}`, 200],
      ['LOCALHOST', 200],
      [`[::1]:${port}`, 200],
      ['192.168.0.7', 200],
      [`rebind.example:${port}`, 421],
      ['127.0.0.1.nip.io', 421],
      [`127.0.0.1:${port}x`, 421],
    ];
    for (const [host, status] of cases) {
      // HTTP/2 carries it as :authority
      const r = await ask(proto, 'GET', '/api/remote-state', proto.endsWith('h2') ? { ':authority': host } : { host });
      expect(r.status, host).toBe(status);
    }
    const write = await ask(
      proto,
      'POST',
      '/api/remote-state',
      {
        ...JSON_TYPE,
        'x-remote-key': key,
        ...(proto.endsWith('h2') ? { ':authority': 'rebind.example' } : { host: 'rebind.example' }),
      },
      '{"liveMode":false}',
    );
    expect(write.status).toBe(421);
  });

  it('revalidates and compresses the document and the assets', async () => {
    // a show's document, over the size worth compressing
    const cenas = Array.from({ length: 20 }, (_, i) => ({ id: `${i}-cena01`, nome: `Música ${i}`, preset: 'waves' }));
    const setup = await ask(
      proto,
      'POST',
      '/api/remote-state',
      { ...JSON_TYPE, 'x-remote-key': key },
      JSON.stringify({ cenas }),
    );
    expect(setup.status).toBe(200);
    for (const path of ['/api/remote-state', '/remote']) {
      const plain = await ask(proto, 'GET', path);
      const tag = plain.headers['etag'];
      expect(tag, path).toMatch(/^"[^"]+"$/);
      const again = await ask(proto, 'GET', path, { 'if-none-match': tag });
      expect([again.status, again.body.length], path).toEqual([304, 0]);
      expect(again.headers['etag'], path).toBe(tag);
      const zipped = await ask(proto, 'GET', path, { 'accept-encoding': 'gzip, deflate, br' });
      expect(zipped.headers['content-encoding'], path).toBe('gzip');
      expect(zipped.body.length, path).toBeLessThan(plain.body.length);
      expect(gunzipSync(zipped.body).equals(plain.body), path).toBe(true);
      const refused = await ask(proto, 'GET', path, { 'accept-encoding': 'gzip;q=0' });
      expect(refused.headers['content-encoding'], path).toBeUndefined();
    }
    // a write makes a new version, and the old tag no longer matches
    const before = (await ask(proto, 'GET', '/api/remote-state')).headers['etag'];
    await ask(proto, 'POST', '/api/remote-state', { ...JSON_TYPE, 'x-remote-key': key }, '{"liveDwellSec":21}');
    const after = await ask(proto, 'GET', '/api/remote-state', { 'if-none-match': before });
    expect(after.status).toBe(200);
    expect(after.headers['etag']).not.toBe(before);
  });

  it('serves the embedded site for every other path', async () => {
    const cases: [string, string, number, string][] = [
      ['GET', '/remote', 200, 'text/html'],
      ['GET', `/remote?chave=${key}`, 200, 'text/html'],
      ['GET', '/remote.html', 200, 'text/html'],
      ['POST', '/remote', 200, 'text/html'],
      ['GET', '//app', 200, 'text/html'],
      ['GET', '/remote/', 404, 'text/plain; charset=utf-8'],
      ['GET', '/', 404, 'text/plain; charset=utf-8'],
      ['GET', '/Remote', 404, 'text/plain; charset=utf-8'],
      ['GET', '/manifest.webmanifest', 200, 'application/manifest+json'],
      ['GET', '/_redirects', 200, 'application/octet-stream'],
      ['GET', '/favicon.svg', 200, 'image/svg+xml'],
      ['GET', '/icone-192.png', 200, 'image/png'],
      ['GET', '/robots.txt', 200, 'text/plain'],
      ['GET', '/FAVICON.SVG', 404, 'text/plain; charset=utf-8'],
    ];
    const remote = await ask(proto, 'GET', '/remote.html');
    for (const [method, path, status, type] of cases) {
      const r = await ask(proto, method, path, {}, method === 'POST' ? '' : undefined);
      expect([r.status, r.headers['content-type']], path).toEqual([status, type]);
      if (status === 404) expect(r.text, path).toBe('não encontrado');
      if (path.startsWith('/remote') && status === 200) expect(r.body.equals(remote.body), path).toBe(true);
      // no accept-encoding was sent: nothing compressed
      expect(r.headers['content-encoding'], path).toBeUndefined();
      expectGuarded(r, path);
    }
    const manifest = JSON.parse((await ask(proto, 'GET', '/manifest.webmanifest')).text);
    expect(manifest).toMatchObject({ start_url: '/remote', scope: '/', display: 'standalone', theme_color: '#070512' });
    expect(remote.text).toContain('<html');
  });
});

describe('HTTPS', () => {
  it('presents the self-signed P-256 certificate for localhost, 127.0.0.1 and the LAN address', async () => {
    const lan = new URL(address).hostname;
    const started = Date.now();
    const socket = tls.connect({
      host: '127.0.0.1',
      port: httpsPort,
      rejectUnauthorized: false,
      ALPNProtocols: ['h2', 'http/1.1'],
    });
    await new Promise<void>((ok, fail) => socket.once('secureConnect', ok).once('error', fail));
    const raw = socket.getPeerX509Certificate()!;
    const alpn = socket.alpnProtocol;
    socket.destroy();
    expect(alpn).toBe('h2');
    const cert = new X509Certificate(raw.raw);
    expect(cert.subject).toBe('CN=PRISMOTRON (palco local)');
    expect(cert.issuer).toBe(cert.subject);
    expect(cert.verify(cert.publicKey)).toBe(true);
    expect(cert.publicKey.asymmetricKeyDetails?.namedCurve).toBe('prime256v1');
    const names = ['DNS:localhost', 'IP Address:127.0.0.1', ...(lan === '127.0.0.1' ? [] : [`IP Address:${lan}`])];
    expect(cert.subjectAltName).toBe(names.join(', '));
    expect(cert.keyUsage).toEqual(['1.3.6.1.5.5.7.3.1']);
    const from = Date.parse(cert.validFrom);
    const to = Date.parse(cert.validTo);
    expect(Math.abs(from - (started - 86_400_000))).toBeLessThan(10 * 60_000);
    expect(to - from).toBe(398 * 86_400_000);
  });

  it('offers h2 first and falls back to http/1.1', async () => {
    for (const [offer, chosen] of [
      [['http/1.1', 'h2'], 'h2'],
      [['http/1.1'], 'http/1.1'],
      [[], false],
    ] as const) {
      const s = tls.connect({
        host: '127.0.0.1',
        port: httpsPort,
        rejectUnauthorized: false,
        ALPNProtocols: [...offer],
      });
      await new Promise<void>((ok, fail) => s.once('secureConnect', ok).once('error', fail));
      expect(s.alpnProtocol, offer.join(',')).toBe(chosen);
      s.destroy();
    }
  });
});

describe('phone page', () => {
  it('opens in headless Chromium at the printed address', async () => {
    const browser = await launchChromium();
    try {
      const page = await browser.newPage();
      // the printed address itself: this machine's LAN address (or 127.0.0.1) and the key
      const res = await page.goto(address);
      expect(res?.status()).toBe(200);
      expect(res?.headers()['content-type']).toBe('text/html');
      expect(await page.title()).toBe('Prismotron Synth');
      // the page's own script and styles come from the same server
      const failed: string[] = [];
      // requests the page itself cancels (images replaced while it renders) are not the server's
      page.on('requestfailed', (r) => {
        if (r.failure()?.errorText !== 'net::ERR_ABORTED') failed.push(r.url());
      });
      await page.reload({ waitUntil: 'networkidle' });
      expect(failed).toEqual([]);
    } finally {
      await browser.close();
    }
  });
});

describe.each([false, true])('HTTP/1.1 body after 100 Continue (TLS: %s)', (secure) => {
  it('tells a client that waits to send its body, and refuses an oversized one without asking for it', async () => {
    const send = (body: string) =>
      new Promise<number>((ok, fail) => {
        const headers = {
          ...JSON_TYPE,
          'x-remote-key': key,
          expect: '100-continue',
          'content-length': String(Buffer.byteLength(body)),
        };
        const req = (secure ? https : http).request(
          {
            host: '127.0.0.1',
            port: secure ? httpsPort : port,
            method: 'POST',
            path: '/api/remote-state',
            headers,
            rejectUnauthorized: false,
            agent: false,
          },
          (res) => {
            res.resume();
            res.on('end', () => ok(res.statusCode!));
          },
        );
        req.on('continue', () => req.end(body));
        req.on('error', fail);
      });
    expect(
      await send(JSON.stringify({ cenas: Array.from({ length: 60 }, (_, i) => ({ id: `${i}`, nome: 'música' })) })),
    ).toBe(200);
    expect(await send(' '.repeat(2 * 1024 * 1024 + 1))).toBe(413);
  });
});

describe.each([false, true])('HTTP/2 streams on one connection (TLS: %s)', (secure) => {
  it('answers many interleaved requests, each with its own answer', async () => {
    const session = secure
      ? http2.connect(`https://127.0.0.1:${httpsPort}`, { rejectUnauthorized: false, ALPNProtocols: ['h2'] })
      : http2.connect(`http://127.0.0.1:${port}`);
    const one = (headers: Record<string, string>, body?: string) =>
      new Promise<{ status: number; text: string }>((ok, fail) => {
        const req = session.request(headers, { endStream: body === undefined });
        let status = 0;
        let text = '';
        req.on('response', (h) => (status = Number(h[':status'])));
        req.setEncoding('utf8');
        req.on('data', (c) => (text += c));
        req.on('end', () => ok({ status, text }));
        req.on('error', fail);
        if (body !== undefined) req.end(body);
      });
    try {
      const asks = Array.from({ length: 40 }, (_, i) =>
        i % 4 === 0
          ? one(
              {
                ':method': 'POST',
                ':path': '/api/remote-state',
                'content-type': 'application/json',
                'x-remote-key': key,
              },
              JSON.stringify({ params: { [`s${i}`]: i } }),
            )
          : i % 4 === 1
            ? one({ ':method': 'GET', ':path': '/robots.txt' })
            : i % 4 === 2
              ? one({ ':method': 'GET', ':path': `/nada-${i}` })
              : one({ ':method': 'GET', ':path': '/api/remote-state' }),
      );
      const answers = await Promise.all(asks);
      const versions = new Set<number>();
      answers.forEach((a, i) => {
        if (i % 4 === 0) {
          expect(a.status, `${i}`).toBe(200);
          const doc = JSON.parse(a.text);
          expect(doc.params[`s${i}`]).toBe(i);
          versions.add(doc.version);
        } else if (i % 4 === 1) expect([a.status, a.text]).toEqual([200, 'User-agent: *\nDisallow: /\n']);
        else if (i % 4 === 2) expect([a.status, a.text]).toEqual([404, 'não encontrado']);
        else expect(JSON.parse(a.text).version, `${i}`).toBeGreaterThan(0);
      });
      expect(versions.size).toBe(10); // each write got its own version
    } finally {
      session.close();
    }
  });
});
