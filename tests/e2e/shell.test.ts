// The real program under Xvfb: the desk window, the bridge, the projection window and saving
// into Downloads, checked from inside the desk page.
import { execFile } from 'node:child_process';
import {
  chmodSync,
  existsSync,
  mkdirSync,
  rmSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PRESETS } from '../../web/model/catalog';
import { Program, x11Frameless, x11Windows, waitFor, type CdpPage } from '../support/programa';

let program: Program;
let desk: CdpPage;

// Calls a native command through the injected bridge; errors come back as { erro }.
function invoke(page: CdpPage, command: string, args: Record<string, unknown> = {}) {
  return page.evaluate(
    async ([c, a]) => {
      try {
        return { ok: await (window as any).__PRISMOTRON__.core.invoke(c, a) };
      } catch (e) {
        return { erro: e };
      }
    },
    [command, args] as [string, Record<string, unknown>],
  );
}

const run = promisify(execFile);
// keys pressed one after the other on the X display, as a keyboard would
const realKeys = (...keys: string[]) => run('python3', [join(__dirname, '../support/tecla_x11.py'), ...keys]);

const windowsNamed = async (name: string) => (await x11Windows()).filter((w) => w.name === name);

// The system's link opener, replaced by a script that notes what it was asked to open.
const opener = mkdtempSync(join(tmpdir(), 'prismotron-opener-'));
const opened = join(opener, 'opened.txt');
writeFileSync(join(opener, 'xdg-open'), `#!/bin/sh\necho "$1" >> "${opened}"\n`);
chmodSync(join(opener, 'xdg-open'), 0o755);

beforeAll(async () => {
  program = await Program.start({
    env: {
      PATH: `${opener}:${process.env.PATH}`,
      // fake camera and microphone, so the permission answer is what decides
      QTWEBENGINE_CHROMIUM_FLAGS: '--use-fake-device-for-media-stream',
    },
  });
  desk = await program.page('/app.html');
});
afterAll(async () => {
  await program?.close();
});

describe('desk window', () => {
  it('shows the desk page titled "PRISMOTRON" with the bridge injected', async () => {
    const [deskWindow] = await waitFor(
      async () => {
        const w = await windowsNamed('PRISMOTRON');
        return w.length ? w : undefined;
      },
      10_000,
      'desk window',
    );
    expect([deskWindow.width, deskWindow.height]).toEqual([1440, 900]);
    const lerPagina = () =>
      desk.evaluate(() => ({
        title: document.title,
        bridge: typeof (window as any).__PRISMOTRON__?.core?.invoke,
        projecao: [...document.querySelectorAll('button')].some((b) => b.textContent === 'Abrir projeção'),
      }));
    // the panels render after the page's first paint: wait for the button before reading
    await waitFor(async () => (await lerPagina()).projecao, 10_000, 'the projection button');
    const page = await lerPagina();
    expect(page).toEqual({ title: 'Prismotron Synth', bridge: 'function', projecao: true });
  });

  it("lays the effect tiles out in the window's own engine: thumbnails load from the program and have a size", async () => {
    const thumb = await waitFor(
      () =>
        desk.evaluate(() => {
          const img = document.querySelector<HTMLImageElement>('.thumb img');
          return img?.complete && img.naturalWidth > 0
            ? { src: img.src, height: img.getBoundingClientRect().height, width: img.getBoundingClientRect().width }
            : undefined;
        }),
      20_000,
      'first thumbnail',
    );
    expect(thumb.src).toMatch(/^prismotron:\/\/app\/efeitos\/[a-z0-9-]+\.webp$/);
    expect(thumb.height).toBeGreaterThan(20);
    expect(thumb.width / thumb.height).toBeCloseTo(1.6, 1);
  });

  it('takes keys from the keyboard as soon as it is the active window, with no click first', async () => {
    const [deskWindow] = await windowsNamed('PRISMOTRON');
    await run('wmctrl', ['-i', '-a', deskWindow.id]);
    await waitFor(() => desk.evaluate(() => document.hasFocus() || undefined), 10_000, 'the page to have the focus');
    await realKeys('Escape'); // the first-run tour, when shown, goes first
    await realKeys('7');
    await waitFor(
      async () =>
        (await desk.evaluate(() => (window as any).__prismotron.getState().preset as string)) === PRESETS[6].id ||
        undefined,
      10_000,
      'the seventh effect picked by the key',
    );
  });

  it('answers the command layer and command errors as text', async () => {
    expect(await invoke(desk, 'nao_existe')).toEqual({ erro: 'comando desconhecido: nao_existe' });
    expect(await invoke(desk, 'projecao_tela_cheia', { cheia: 'sim' })).toEqual({
      erro: 'argumento inválido em projecao_tela_cheia: cheia deve ser booleano',
    });
    expect(await invoke(desk, 'projecao_tela_cheia', { cheia: true })).toEqual({
      erro: 'a janela de projeção não está aberta',
    });
    expect(await invoke(desk, 'salvar_em_downloads', { nome: '..', conteudo: 'x' })).toEqual({
      erro: 'nome de arquivo inválido',
    });
  });

  it('refuses command arguments nested deeper than 32 levels before parsing them', async () => {
    const answers = await desk.evaluate(async () => {
      const nested = (n: number) => {
        let v: unknown = 1;
        for (let i = 0; i < n; i++) v = { a: v };
        return v;
      };
      const ask = async (n: number) => {
        try {
          await (window as any).__PRISMOTRON__.core.invoke('estado_remoto_gravar', { patch: { fundo: nested(n) } });
          return 'ok';
        } catch (e) {
          return String(e);
        }
      };
      return [await ask(5000), await ask(30)];
    });
    expect(answers).toEqual(['argumentos inválidos para estado_remoto_gravar: JSON com mais de 32 níveis', 'ok']);
  });

  it('saves UTF-8 text into HOME/Downloads and answers its path', async () => {
    const text = 'cena "Aurora" — ação ✨\n';
    const r = await invoke(desk, 'salvar_em_downloads', { nome: 'cenas/../show.json', conteudo: text });
    const path = join(program.home, 'Downloads', 'show.json');
    expect(r).toEqual({ ok: path });
    expect(readFileSync(path, 'utf8')).toBe(text);
    expect(readdirSync(join(program.home, 'Downloads'))).toContain('show.json');
    expect(readdirSync(join(program.home, 'Downloads')).filter((f) => f.startsWith('.'))).toEqual([]);
  });
});

describe('what the page asks of the window', () => {
  it('hands new-window links of http, https, mailto and tel to the system, and only those', async () => {
    await desk.evaluate(() => {
      for (const href of [
        'https://exemplo.org/a',
        'file:///etc/passwd',
        'mailto:vj@exemplo.org',
        'http://exemplo.org/b',
      ]) {
        const a = document.createElement('a');
        a.href = href;
        a.target = '_blank';
        document.body.appendChild(a);
        a.click();
        a.remove();
      }
    });
    await waitFor(() => existsSync(opened) && readFileSync(opened, 'utf8').split('\n').length > 3, 10_000, 'links');
    expect(readFileSync(opened, 'utf8').trim().split('\n')).toEqual([
      'https://exemplo.org/a',
      'mailto:vj@exemplo.org',
      'http://exemplo.org/b',
    ]);
    expect(await desk.evaluate(() => location.href)).toBe('prismotron://app/app.html');
  });

  it("grants the program's own pages the microphone and the camera", async () => {
    const r = await desk.evaluate(async () => {
      try {
        const stream = await navigator.mediaDevices.getUserMedia({ audio: true, video: true });
        const kinds = stream
          .getTracks()
          .map((t) => t.kind)
          .sort();
        stream.getTracks().forEach((t) => t.stop());
        return kinds;
      } catch (e) {
        return String(e);
      }
    });
    expect(r).toEqual(['audio', 'video']);
  });

  it("opens the window's own file chooser for a file input and hands the page the file typed into it", async () => {
    // a path a keyboard types without shift: lowercase letters, digits, slashes, dots
    const dir = `/tmp/prismotronescolha${process.pid}`;
    mkdirSync(dir, { recursive: true });
    writeFileSync(join(dir, 'musica.wav'), 'RIFF');
    const spot = await desk.evaluate(() => {
      const input = document.createElement('input');
      input.type = 'file';
      input.accept = 'audio/*,.lrc';
      input.style.cssText = 'position:fixed;left:8px;top:8px;width:120px;height:40px;z-index:2147483647';
      input.addEventListener('change', () => ((window as any).__escolhidos = [...input.files!].map((f) => f.name)));
      document.body.appendChild(input);
      const box = input.getBoundingClientRect();
      return { x: box.x + 30, y: box.y + 20 };
    });
    const chooser = async () => {
      for (const type of ['mousePressed', 'mouseReleased'])
        await desk.send('Input.dispatchMouseEvent', { type, ...spot, button: 'left', clickCount: 1 });
      return waitFor(async () => (await windowsNamed('Abrir arquivo'))[0], 15_000, 'the file chooser');
    };
    const gone = () =>
      waitFor(async () => (await windowsNamed('Abrir arquivo')).length === 0 || undefined, 15_000, 'the chooser to go');

    await run('wmctrl', ['-i', '-a', (await chooser()).id]);
    await realKeys('Escape'); // cancelled: the page gets nothing
    await gone();
    expect(await desk.evaluate(() => (window as any).__escolhidos ?? null)).toBeNull();

    await run('wmctrl', ['-i', '-a', (await chooser()).id]);
    const keys = [...`${dir}/musica.wav`].map((c) => (c === '/' ? 'slash' : c === '.' ? 'period' : c));
    await realKeys(...keys, 'Return');
    await gone();
    await waitFor(() => desk.evaluate(() => (window as any).__escolhidos), 10_000, 'the chosen file in the page');
    expect(await desk.evaluate(() => (window as any).__escolhidos)).toEqual(['musica.wav']);
    rmSync(dir, { recursive: true, force: true });
  });

  it("honours the page's own full-screen request", async () => {
    await desk.evaluate(() => document.documentElement.requestFullscreen());
    await waitFor(async () => (await windowsNamed('PRISMOTRON'))[0]?.width === 1920, 5000, 'page full screen');
    await desk.evaluate(() => document.exitFullscreen());
    await waitFor(async () => (await windowsNamed('PRISMOTRON'))[0]?.width === 1440, 5000, 'page back');
  });

  it('saves web downloads into the Downloads folder', async () => {
    await desk.evaluate(() => {
      const a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob(['gravação'], { type: 'video/webm' }));
      a.download = 'gravacao.webm';
      a.click();
    });
    const file = join(program.home, 'Downloads', 'gravacao.webm');
    await waitFor(() => existsSync(file) && readFileSync(file, 'utf8') === 'gravação', 10_000, 'download');
  });
});

describe('projection window', () => {
  it('opens one frameless window on stage.html; racing and repeated opens only focus it', async () => {
    const opened = await desk.evaluate(async () => {
      const invoke = (window as any).__PRISMOTRON__.core.invoke;
      return Promise.all([invoke('abrir_projecao', {}), invoke('abrir_projecao', {})]);
    });
    expect(opened).toEqual([null, null]);
    const stage = await program.page('/stage.html');
    expect(await stage.evaluate(() => typeof (window as any).__PRISMOTRON__)).toBe('object');

    expect(await invoke(desk, 'abrir_projecao')).toEqual({ ok: null });
    const windows = await windowsNamed('PRISMOTRON — projeção');
    expect(windows).toHaveLength(1);
    expect([windows[0].width, windows[0].height]).toEqual([1280, 720]);
    expect(await x11Frameless(windows[0].id)).toBe(true);
    expect((await program.targets()).filter((t) => t.url.endsWith('/stage.html'))).toHaveLength(1);
  });

  it('goes full screen and back on request', async () => {
    expect(await invoke(desk, 'projecao_tela_cheia', { cheia: true })).toEqual({ ok: null });
    await waitFor(async () => (await windowsNamed('PRISMOTRON — projeção'))[0]?.width === 1920, 5000, 'full screen');
    expect(await invoke(desk, 'projecao_tela_cheia', { cheia: false })).toEqual({ ok: null });
    await waitFor(async () => (await windowsNamed('PRISMOTRON — projeção'))[0]?.width === 1280, 5000, 'normal size');
  });

  it('alternar_tela_cheia toggles the calling window only', async () => {
    expect(await invoke(desk, 'alternar_tela_cheia')).toEqual({ ok: null });
    await waitFor(async () => (await windowsNamed('PRISMOTRON'))[0]?.width === 1920, 5000, 'desk full screen');
    expect((await windowsNamed('PRISMOTRON — projeção'))[0].width).toBe(1280);
    expect(await invoke(desk, 'alternar_tela_cheia')).toEqual({ ok: null });
    await waitFor(async () => (await windowsNamed('PRISMOTRON'))[0]?.width === 1440, 5000, 'desk back');
  });

  it('shares local storage with the desk', async () => {
    await desk.evaluate(() => localStorage.setItem('prismotron:teste', 'do desk'));
    const stage = await program.page('/stage.html');
    expect(await stage.evaluate(() => localStorage.getItem('prismotron:teste'))).toBe('do desk');
  });
});

describe('between runs', () => {
  it('keeps local storage in the persistent profile', async () => {
    await desk.evaluate(() => localStorage.setItem('prismotron:persistente', 'sim'));
    const home = program.home;
    await program.close();
    program = await Program.start({ home });
    desk = await program.page('/app.html');
    expect(await desk.evaluate(() => localStorage.getItem('prismotron:persistente'))).toBe('sim');
  });
});

describe('quitting', () => {
  it('ends cleanly on SIGTERM while the desk is opening the projection', async () => {
    // the command runs on the worker pool and asks the GUI thread for a window just as the
    // program quits: it must be refused, not wait for ever or reach a freed window shell
    await desk.evaluate(() => {
      void (window as any).__PRISMOTRON__.core.invoke('abrir_projecao', {}).catch(() => undefined);
    });
    expect(await program.close()).toBe(0);
  });
});

describe('starting without what the web engine needs', () => {
  it.each([
    ['QTWEBENGINE_RESOURCES_PATH', '/nada/qtwebengine_resources.pak', 'libqt6webengine6-data'],
    ['QTWEBENGINE_LOCALES_PATH', '/nada/en-US.pak', 'libqt6webengine6-data'],
    ['QTWEBENGINE_PROCESS_PATH', '/nada/QtWebEngineProcess', 'libqt6webenginecore6-bin'],
  ])('with %s pointing nowhere, names %s and its package and exits 1', async (variable, file, pkg) => {
    const value = variable === 'QTWEBENGINE_PROCESS_PATH' ? file : '/nada';
    const p = await Program.start({ env: { [variable]: value } });
    const line = await p.waitForLine('stderr', /^erro ao subir o PRISMOTRON/);
    expect(line).toContain(file);
    expect(line).toContain(pkg);
    expect(await p.ended(20_000)).toBe(1); // an exit status, not a signal
  });
});
