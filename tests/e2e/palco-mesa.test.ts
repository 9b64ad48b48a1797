// The real program under Xvfb: a phone's write to the stage server reaches the desk page as
// the palco:estado event, a refused or conflicting write does not, and the desk's commands see
// the same document and the same server.
import http from 'node:http';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Program, waitFor, type CdpPage } from '../support/programa';

let program: Program;
let desk: CdpPage;
let port: number;
let key: string;

function post(body: unknown, headers: Record<string, string>): Promise<{ status: number; doc: any }> {
  return new Promise((ok, fail) => {
    const req = http.request(
      {
        host: '127.0.0.1',
        port,
        method: 'POST',
        path: '/api/remote-state',
        headers: { 'content-type': 'application/json', ...headers },
      },
      (res) => {
        let text = '';
        res.on('data', (c) => (text += c));
        res.on('end', () => ok({ status: res.statusCode!, doc: JSON.parse(text) }));
      },
    );
    req.on('error', fail);
    req.end(JSON.stringify(body));
  });
}

const received = () => desk.evaluate(() => (window as any).__palcoRecebidos as any[]);

beforeAll(async () => {
  program = await Program.start();
  const line = await program.waitForLine('stdout', /^\[palco\] controle do celular em /);
  const m = line.match(/:(\d+)\/remote\?chave=([a-z2-9]{10})$/)!;
  port = Number(m[1]);
  key = m[2];
  desk = await program.page('/app.html');
  // the same subscription the bridge module's ouvirPalco makes
  await desk.evaluate(async () => {
    const w = window as any;
    w.__palcoRecebidos = [];
    await w.__PRISMOTRON__.event.listen('palco:estado', (e: any) => w.__palcoRecebidos.push(e.payload));
  });
});
afterAll(async () => {
  await program?.close();
});

describe('phone writes reaching the desk', () => {
  it('emits palco:estado with the new document for an accepted write only', async () => {
    const accepted = await post(
      { params: { hue: 0.25 }, comando: { nome: 'cena', id: 'k1', valor: 'c1' } },
      { 'x-remote-key': key },
    );
    expect(accepted.status).toBe(200);
    const [event] = await waitFor(
      async () => {
        const r = await received();
        return r.length ? r : undefined;
      },
      10_000,
      'palco:estado in the desk page',
    );
    expect(event).toEqual(accepted.doc);
    expect(event.params).toMatchObject({ hue: 0.25, intensity: 0.7 });

    const refused = await post({ preset: 'glitch' }, { 'x-remote-key': 'errada' });
    const conflict = await post({ seVersao: 1, preset: 'waves' }, { 'x-remote-key': key });
    expect([refused.status, conflict.status, conflict.doc.conflito]).toEqual([401, 200, true]);
    // a later accepted write shows that nothing was delivered in between
    const next = await post({ liveMode: true }, { 'x-remote-key': key });
    const events = await waitFor(
      async () => {
        const r = await received();
        return r.length >= 2 ? r : undefined;
      },
      10_000,
      'second palco:estado',
    );
    expect(events.map((e: any) => e.version)).toEqual([accepted.doc.version, next.doc.version]);
  });

  it('lets the desk read the same document and describe the same server', async () => {
    const [doc, info] = await desk.evaluate(async () => {
      const core = (window as any).__PRISMOTRON__.core;
      return [await core.invoke('estado_remoto', {}), await core.invoke('info_palco', {})];
    });
    expect(doc.liveMode).toBe(true);
    expect(doc.conflito).toBeUndefined();
    expect(info).toMatchObject({ ativo: true, chave: key, porta: port });
    expect(info.endereco).toMatch(new RegExp(`^http://[0-9.]+:${port}/remote\\?chave=${key}$`));
    expect(info.qr).toMatch(/^<\?xml[^]*<svg [^]*<\/svg>\n$/);
    // the desk's own publication never echoes back as palco:estado; it goes out as palco:mesa
    // (heard by the projection window only) with the document the write made
    const before = (await received()).length;
    const written = await desk.evaluate(async () => {
      const w = window as any;
      w.__mesaRecebidos = [];
      await w.__PRISMOTRON__.event.listen('palco:mesa', (e: any) => w.__mesaRecebidos.push(e.payload));
      return w.__PRISMOTRON__.core.invoke('estado_remoto_gravar', { patch: { preset: 'waves' } });
    });
    const [mirrored] = await waitFor(
      () => desk.evaluate(() => ((window as any).__mesaRecebidos.length ? (window as any).__mesaRecebidos : undefined)),
      10_000,
      'palco:mesa',
    );
    expect(mirrored).toEqual(written);
    expect(mirrored.preset).toBe('waves');
    // the server has handled the desk's write once it logs it; by then an echo would be there
    await program.waitForLine('stderr', /^\[palco\] a mesa publicou: preset$/);
    expect((await received()).length).toBe(before);
  });
});
