// The real program under Xvfb: the desk, the projection window and phones (real HTTP
// clients) in step through the stage server's document.
import http from 'node:http';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { projecaoPequena } from '../support/celular';
import { Program, waitFor, x11Windows, type CdpPage } from '../support/programa';

let program: Program;
let desk: CdpPage;
let stage: CdpPage;
let port: number;
let key: string;

function request(method: string, body?: unknown): Promise<any> {
  return new Promise((ok, fail) => {
    const req = http.request(
      {
        host: '127.0.0.1',
        port,
        method,
        path: '/api/remote-state',
        headers: { 'content-type': 'application/json', 'x-remote-key': key },
      },
      (res) => {
        let text = '';
        res.on('data', (c) => (text += c));
        res.on('end', () => ok(JSON.parse(text)));
      },
    );
    req.on('error', fail);
    req.end(body === undefined ? undefined : JSON.stringify(body));
  });
}
const phoneWrite = (patch: unknown) => request('POST', patch);
const serverDoc = () => request('GET');

type Picked = Record<string, unknown>;
// A few fields of a page's store, as JSON.
const store = (page: CdpPage, fields: string[]) =>
  page.evaluate((f: string[]) => {
    const s = (window as any).__prismotron.getState();
    return Object.fromEntries(f.map((k) => [k, s[k]]));
  }, fields) as Promise<Picked>;
const run = (page: CdpPage, code: string) =>
  page.evaluate(`(() => { const st = window.__prismotron.getState(); ${code} })()`);

async function until<T>(what: string, probe: () => Promise<T | undefined | false>, ms = 8000): Promise<T> {
  return waitFor(probe as () => Promise<T | undefined>, ms, what);
}

let commandSeq = 0;
async function command(nome: string, valor?: unknown): Promise<string> {
  const id = `t${Date.now().toString(36)}-${commandSeq++}`;
  await phoneWrite({ comando: valor === undefined ? { nome, id } : { nome, id, valor } });
  return id;
}
// A failing action fails at once; a native one (windows, full screen) may take seconds on a
// loaded machine.
async function reported(id: string, expected = true): Promise<boolean> {
  try {
    await until(`comandoFeito ${id}`, async () => (await serverDoc()).comandoFeito === id, expected ? 15_000 : 2000);
    return true;
  } catch {
    return false;
  }
}

const xprop = promisify(execFile);
async function projectionFullScreen(): Promise<boolean> {
  const w = (await x11Windows()).find((x) => x.name.includes('projeção'));
  if (!w) return false;
  const { stdout } = await xprop('xprop', ['-id', w.id, '_NET_WM_STATE']);
  return stdout.includes('_NET_WM_STATE_FULLSCREEN');
}

beforeAll(async () => {
  program = await Program.start();
  const line = await program.waitForLine('stdout', /^\[palco\] controle do celular em /);
  const m = line.match(/:(\d+)\/remote\?chave=([a-z2-9]{10})$/)!;
  port = Number(m[1]);
  key = m[2];
  desk = await program.page('/app.html');
  // nothing here looks at the pictures: a small projection window, output following the window
  // sizes, so software GL on a loaded machine keeps up with both pages
  stage = await projecaoPequena(program, desk, `http://127.0.0.1:${port}`, key);
  // the desk has published its snapshot and the projection window follows it
  await until('the desk snapshot', async () => (await serverDoc()).audio !== undefined);
  await until(
    'the projection mirroring',
    async () => (await store(stage, ['layers'])).layers && (await serverDoc()).version > 1,
  );
});
afterAll(async () => {
  await program?.close();
});

describe('desk, projection window and phones in step', () => {
  it('never runs a command left in the document before the desk page started', async () => {
    await desk.send('Page.navigate', { url: 'about:blank' });
    const id = await command('camada-adicionar', 'glitch');
    await desk.send('Page.navigate', { url: desk.url });
    await until(
      'the desk publishing again',
      async () => {
        const ready = await desk
          .evaluate(() => document.readyState === 'complete' && !!(window as any).__prismotron)
          .catch(() => false);
        const d = await serverDoc();
        return ready && d.comando?.id === id && d.audio && (d.camadas as any[]).length === 1;
      },
      120_000,
    );
    await new Promise((r) => setTimeout(r, 600));
    expect(((await store(desk, ['layers'])).layers as any[]).length).toBe(1);
    expect((await serverDoc()).comandoFeito).not.toBe(id);
  }, 180_000);

  it('keeps a phone’s hue and the desk’s zoom in all three stores', async () => {
    await run(desk, `st.setParam('zoom', 2.2)`);
    await phoneWrite({ params: { hue: 0.13 } });
    for (const [name, read] of [
      ['desk', () => store(desk, ['params']).then((s) => s.params)],
      ['projection', () => store(stage, ['params']).then((s) => s.params)],
      ['server', () => serverDoc().then((d) => d.params)],
    ] as const) {
      await until(`${name} with both changes`, async () => {
        const p: any = await read();
        return p.hue === 0.13 && p.zoom === 2.2;
      });
    }
  });

  it('stays quiet once in step: a received document is not echoed back', async () => {
    const settled = await until('a settled version', async () => {
      const a = (await serverDoc()).version;
      await new Promise((r) => setTimeout(r, 700));
      return (await serverDoc()).version === a ? a : undefined;
    });
    const after = await phoneWrite({ params: { hue: 0.21 } });
    expect(after.version).toBe(settled + 1);
    await until(
      'the desk applying the phone’s hue',
      async () => ((await store(desk, ['params'])).params as any).hue === 0.21,
    );
    await new Promise((r) => setTimeout(r, 800));
    expect((await serverDoc()).version).toBe(settled + 1);
  });

  it('skips stale writes and values of the wrong type key by key', async () => {
    const before = {
      desk: await store(desk, ['preset', 'params', 'analogRack', 'renderRes', 'liveDwellSec']),
      stage: await store(stage, ['renderRes', 'layers']),
    };
    const stale = await phoneWrite({ seVersao: 1, preset: 'waves' });
    expect(stale.conflito).toBe(true);
    await phoneWrite({
      params: { zoom: 'x', hue: 0.31, speed: null },
      rack: { mix: 'a', glide: 0.33, enabled: 1 },
      camadas: [null, 5],
      renderRes: '',
      liveDwellSec: '9',
      sensitivity: NaN,
    });
    for (const page of [desk, stage]) {
      await until('hue 0.31', async () => ((await store(page, ['params'])).params as any).hue === 0.31);
      const s: any = await store(page, [
        'preset',
        'params',
        'analogRack',
        'renderRes',
        'liveDwellSec',
        'sensitivity',
        'layers',
      ]);
      expect(s.preset).not.toBe('waves');
      expect(s.params.zoom).toBe(2.2);
      expect(typeof s.params.speed).toBe('number');
      expect([s.analogRack.mix, s.analogRack.glide, s.analogRack.enabled]).toEqual([1, 0.33, false]);
      expect(s.renderRes).toBe((page === desk ? before.desk : before.stage).renderRes);
      expect(s.liveDwellSec).toBe(20);
      expect(s.sensitivity).toBe(1);
      expect(s.layers.length).toBeGreaterThan(0);
    }
    // the desk publishes its own layers again over the broken list
    await until('the desk’s layers back in the document', async () =>
      (await serverDoc()).camadas.every((c: any) => c && c.kind),
    );
  });

  it('goes on publishing after a received document fails to apply', async () => {
    await run(
      desk,
      `const orig = st.setLiveMode; window.__prismotron.setState({ setLiveMode: () => { window.__prismotron.setState({ setLiveMode: orig }); throw new Error('falha de teste'); } });`,
    );
    await phoneWrite({ liveMode: true });
    await until('the failed apply', async () => desk.console.some((c) => c.text.includes('falha de teste')));
    await run(desk, `st.setParam('warp', 0.91)`);
    await until('the desk’s next change published', async () => (await serverDoc()).params.warp === 0.91);
    await until(
      'the projection following it',
      async () => ((await store(stage, ['params'])).params as any).warp === 0.91,
    );
  });

  it('keeps image and video layers in the desk and shows nothing but the picture on the projector', async () => {
    await run(
      desk,
      `st.addMediaLayer('image', 'blob:nada', 'foto.png', 4, 4); st.addMediaLayer('video', 'blob:nada2', 'clipe.mp4', 4, 4);`,
    );
    const doc = await until('media layers published', async () => {
      const d = await serverDoc();
      return d.camadas.length === ((await store(desk, ['layers'])).layers as any[]).length &&
        d.camadas.some((c: any) => c.kind === 'video')
        ? d
        : undefined;
    });
    expect(doc.camadas.filter((c: any) => c.nome).map((c: any) => [c.kind, c.nome])).toEqual([
      ['image', 'foto.png'],
      ['video', 'clipe.mp4'],
    ]);
    await new Promise((r) => setTimeout(r, 400));
    const kinds = ((await store(stage, ['layers'])).layers as any[]).map((l) => l.kind);
    expect(kinds).toEqual(doc.camadas.filter((c: any) => c.kind === 'shader').map(() => 'shader'));
    await run(desk, `for (const l of st.layers.slice(1)) window.__prismotron.getState().removeLayer(l.id)`);
    // the projector's page holds the canvas alone: no audio box, no text
    expect(
      await stage.evaluate(() => [
        document.body.innerText.trim(),
        document.querySelectorAll('button').length,
        document.querySelectorAll('canvas').length,
      ]),
    ).toEqual(['', 0, 1]);
  });
});

describe('phone commands', () => {
  const DESK_ONLY_ACTIONS = [
    'addLayer',
    'removeLayer',
    'reorderLayers',
    'setVideoDeviceId',
    'setVideoDevices',
    'loadShow',
    'saveShow',
  ];

  beforeAll(async () => {
    // the projection window records any desk-only action it would run
    await stage.evaluate((names: string[]) => {
      const w = window as any;
      w.__deskOnly = [];
      const patch: Record<string, unknown> = {};
      for (const n of names) patch[n] = (...a: unknown[]) => w.__deskOnly.push([n, ...a]);
      w.__prismotron.setState(patch);
    }, DESK_ONLY_ACTIONS);
  });

  it('carries out each command on the desk, reports the done ones, and leaves the desk-only ones to it', async () => {
    const layers = async () => ((await store(desk, ['layers'])).layers as any[]).map((l) => l.id);
    const rack = async (page: CdpPage) => (await store(page, ['analogRack'])).analogRack as any;

    // effect on the desk, the projection window following where it should
    const cases: {
      nome: string;
      valor?: () => Promise<unknown> | unknown;
      done: boolean;
      check?: () => Promise<void>;
    }[] = [
      {
        nome: 'camada-adicionar',
        valor: () => 'glitch',
        done: true,
        check: async () =>
          expect(((await store(desk, ['layers'])).layers as any[]).map((l) => l.preset).slice(1)).toEqual(['glitch']),
      },
      {
        nome: 'camada-adicionar',
        valor: () => 'nao-existe',
        done: true,
        check: async () => expect((await layers()).length).toBe(3),
      },
      {
        nome: 'camada-subir',
        valor: async () => (await layers())[1],
        done: true,
        check: async () => expect(((await store(desk, ['layers'])).layers as any[])[2].preset).toBe('glitch'),
      },
      { nome: 'camada-subir', valor: async () => (await layers())[2], done: false },
      { nome: 'camada-descer', valor: async () => (await layers())[1], done: false },
      { nome: 'camada-descer', valor: async () => (await layers())[2], done: true },
      { nome: 'camada-remover', valor: async () => (await layers())[0], done: false },
      {
        nome: 'camada-remover',
        valor: async () => (await layers())[2],
        done: true,
        check: async () => expect((await layers()).length).toBe(2),
      },
      { nome: 'camada-remover', valor: () => 'nenhuma', done: false },
      {
        nome: 'look',
        valor: () => 'super8',
        done: true,
        check: async () => {
          for (const p of [desk, stage])
            await until(
              'the look in both',
              async () =>
                (await rack(p)).enabled &&
                (await rack(p)).scanlines !== undefined &&
                (await serverDoc()).lookAtivo === 'super8',
            );
        },
      },
      {
        nome: 'rack-zerar',
        done: true,
        check: async () => {
          for (const p of [desk, stage])
            await until('the rack back to its defaults', async () => (await rack(p)).enabled === false);
          expect((await serverDoc()).lookAtivo).toBeNull();
        },
      },
      { nome: 'feedback-limpar', done: true },
      { nome: 'trilha-play', done: true },
      { nome: 'projecao-abrir', done: true },
      { nome: 'camera-listar', done: true },
      { nome: 'camera-desligar', done: true },
      { nome: 'cena', valor: () => 'cena-que-nao-existe', done: false },
      { nome: 'cena-salvar', valor: () => '   ', done: false },
      { nome: 'comando-desconhecido', done: true },
      {
        nome: 'audio-app',
        valor: () => '',
        done: true,
        check: async () => {
          for (const p of [desk, stage])
            await until('system audio on', async () => {
              const s = await store(p, ['audioSource', 'audioStarted']);
              return s.audioSource === 'system' && s.audioStarted === true;
            });
        },
      },
    ];
    for (const c of cases) {
      const valor = c.valor ? await c.valor() : undefined;
      const id = await command(c.nome, valor);
      expect([c.nome, valor, await reported(id, c.done)]).toEqual([c.nome, valor, c.done]);
      await c.check?.();
    }
    expect(await stage.evaluate(() => (window as any).__deskOnly)).toEqual([]);
  }, 180_000);

  it('enters and leaves the projection window’s full screen from a phone', async () => {
    const entrar = await command('palco-entrar');
    expect(await reported(entrar)).toBe(true);
    await until('native full screen', () => projectionFullScreen(), 15_000);
    const sair = await command('palco-sair');
    expect(await reported(sair)).toBe(true);
    await until('full screen left', async () => !(await projectionFullScreen()), 15_000);
  }, 90_000);
});
