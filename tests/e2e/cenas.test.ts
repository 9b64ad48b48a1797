// Scenes in the real program: saved through the panel, kept across a restart with the same
// HOME, exported into Downloads, imported back byte for byte, and hostile files refused with
// their messages while the stored list and the picture stay as they were.
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Program, waitFor, type CdpPage } from '../support/programa';

const STORED = 'prismotron:saved-shows';
const scenes = (desk: CdpPage) => desk.evaluate(() => (window as any).__prismotron.getState().savedShows as any[]);
const storedText = (desk: CdpPage) => desk.evaluate((k) => localStorage.getItem(k), STORED);
const status = (desk: CdpPage) =>
  desk.evaluate(() => document.querySelector('[data-painel="shows"] [role="status"]')!.textContent);

async function clickButton(desk: CdpPage, name: string): Promise<void> {
  const found = await desk.evaluate((n) => {
    const b = [...document.querySelectorAll('[data-painel="shows"] button')].find((x) => x.textContent === n) as
      HTMLButtonElement | undefined;
    b?.click();
    return !!b;
  }, name);
  if (!found) throw new Error(`no button ${name}`);
}

/** Types a name into the field through the input pipeline and presses Enter (or clicks "Salvar"). */
async function saveScene(desk: CdpPage, name: string, by: 'enter' | 'button'): Promise<void> {
  await desk.evaluate(() => (document.querySelector('input[aria-label="Nome da cena"]') as HTMLInputElement).focus());
  await desk.send('Input.insertText', { text: name });
  if (by === 'enter') {
    await desk.send('Input.dispatchKeyEvent', {
      type: 'keyDown',
      key: 'Enter',
      code: 'Enter',
      windowsVirtualKeyCode: 13,
    });
    await desk.send('Input.dispatchKeyEvent', {
      type: 'keyUp',
      key: 'Enter',
      code: 'Enter',
      windowsVirtualKeyCode: 13,
    });
  } else {
    await clickButton(desk, 'Salvar');
  }
}

/** Hands a file to the panel's chooser as a user would, and waits for the new status line. */
async function importFile(desk: CdpPage, path: string): Promise<string> {
  await desk.evaluate(() => {
    document.querySelector('[data-painel="shows"] [role="status"]')!.textContent = '';
  });
  const { root } = await desk.send('DOM.getDocument', { depth: 0 });
  const { nodeId } = await desk.send('DOM.querySelector', {
    nodeId: root.nodeId,
    selector: '[data-testid="importar-cenas"]',
  });
  await desk.send('DOM.setFileInputFiles', { nodeId, files: [path] });
  return waitFor(async () => (await status(desk)) || undefined, 15_000, `import of ${path}`);
}

/** A digest of the picture at two moments: different while the renderer runs. */
async function pictureMoves(desk: CdpPage): Promise<boolean> {
  const grab = () =>
    desk.evaluate(async () => {
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const c = document.querySelector('canvas[data-testid="visual-canvas"]') as HTMLCanvasElement;
      const o = document.createElement('canvas');
      o.width = 32;
      o.height = 18;
      o.getContext('2d')!.drawImage(c, 0, 0, 32, 18);
      return o.toDataURL();
    });
  const a = await grab();
  return waitFor(async () => (await grab()) !== a, 10_000, 'the picture to change');
}

const validScene = (id: string, name: string, extra: Record<string, unknown> = {}) => ({
  id,
  name,
  preset: 'waves',
  createdAt: 1,
  layers: [{ id: 'l1', kind: 'shader', preset: 'waves' }],
  ...extra,
});

let home: string;
let program: Program;
let desk: CdpPage;
const dir = mkdtempSync(join(tmpdir(), 'prismotron-cenas-'));

async function startDesk(): Promise<void> {
  program = await Program.start({ home });
  desk = await program.page('/app.html');
  await waitFor(() => desk.evaluate(() => !!(window as any).__prismotron), 30_000, 'the desk store');
  await desk.evaluate(() => (window as any).__prismotron.getState().setRenderRes('auto'));
  // the library panel starts closed; its field takes focus only once shown
  await desk.evaluate(() => ((document.querySelector('[data-painel="shows"]') as HTMLDetailsElement).open = true));
}

beforeAll(async () => {
  home = mkdtempSync(join(tmpdir(), 'prismotron-home-'));
  await startDesk();
});
afterAll(async () => {
  await program?.close();
});

describe('scene library in the program', { timeout: 180_000 }, () => {
  let exported = '';
  let exportPath = '';

  it('three saved scenes survive a restart with the same HOME, newest first', async () => {
    await saveScene(desk, 'Abertura', 'enter');
    await desk.evaluate(() => (window as any).__prismotron.getState().setPreset('waves'));
    await saveScene(desk, '  Meio  ', 'button');
    await saveScene(desk, 'Bis', 'enter');
    expect((await scenes(desk)).map((s) => s.name)).toEqual(['Bis', 'Meio', 'Abertura']);
    const before = await storedText(desk);
    await program.close();
    await startDesk();
    expect(await storedText(desk)).toBe(before);
    expect((await scenes(desk)).map((s) => [s.name, s.preset])).toEqual([
      ['Bis', 'waves'],
      ['Meio', 'waves'],
      ['Abertura', 'fractal'],
    ]);
    expect(await desk.evaluate(() => [...document.querySelectorAll('.cena-nome')].map((e) => e.textContent))).toEqual([
      'Bis',
      'Meio',
      'Abertura',
    ]);
  });

  it('export writes the file into Downloads, and export → import → export is byte-identical', async () => {
    await clickButton(desk, 'Exportar');
    const line = await waitFor(async () => (await status(desk)) || undefined, 10_000, 'the export message');
    const day = new Date().toISOString().slice(0, 10);
    exportPath = join(home, 'Downloads', `prismotron-cenas-${day}.json`);
    expect(line).toBe(`Salvo em ${exportPath}`);
    exported = readFileSync(exportPath, 'utf8');
    expect(
      exported.startsWith(
        '{\n  "prismotron": "cenas",\n  "versao": 1,\n  "cenas": [\n    {\n      "preset": "waves",\n      "params": {\n',
      ),
    ).toBe(true);

    const copy = join(dir, 'copia.json');
    writeFileSync(copy, exported);
    expect(await importFile(desk, copy)).toBe('3 cenas importadas.');
    await clickButton(desk, 'Exportar');
    await waitFor(async () => (await status(desk))?.startsWith('Salvo em') || undefined, 10_000, 'the second export');
    expect(readFileSync(exportPath, 'utf8')).toBe(exported);
  });

  it('hostile files give their message and leave the stored scenes and the picture as they were', async () => {
    const deep = 20_000;
    const cases: [string, string, string][] = [
      ['não é JSON', '{"cenas": [', 'Não consegui ler esse arquivo.'],
      ['objeto vazio', '{}', 'Esse arquivo não tem cena que eu reconheça.'],
      // only the first 50 candidates are examined: the valid ones after them are never read
      [
        '1000 candidatos',
        JSON.stringify({
          cenas: [...Array(50).fill({ name: 'x', preset: 'nope' }), ...Array(950).fill(validScene('v', 'V'))],
        }),
        'Esse arquivo não tem cena que eu reconheça.',
      ],
      [
        'nome de 20 MB',
        JSON.stringify({ cenas: [validScene('g', 'n'.repeat(20 * 1024 * 1024))] }),
        'Não consegui ler esse arquivo.',
      ],
      ['aninhamento fundo', '['.repeat(deep) + ']'.repeat(deep), 'Esse arquivo não tem cena que eu reconheça.'],
      [
        'tipos errados',
        JSON.stringify({
          cenas: [{ name: 7, preset: 'waves' }, { name: 'a', preset: ['waves'] }, null, 'cena', { name: 'b' }],
        }),
        'Esse arquivo não tem cena que eu reconheça.',
      ],
    ];
    const before = await storedText(desk);
    for (const [what, text, message] of cases) {
      const path = join(dir, `${what}.json`);
      writeFileSync(path, text);
      expect(await importFile(desk, path), what).toBe(message);
      expect(await storedText(desk), what).toBe(before);
    }
    expect(await pictureMoves(desk)).toBe(true);
  });

  it('accepted files are cleaned: markup stays text, repeated ids become unique, wrong types take the defaults', async () => {
    const file = {
      cenas: [
        validScene('dup', '<img src=x onerror="window.__xss=1">', {
          layers: [
            { id: 'same', kind: 'shader', preset: 'waves', opacity: 7 },
            { id: 'same', kind: 'shader', preset: 'fractal', blendMode: '<b>' },
          ],
          params: { speed: '1', hue: 0.25, colorMode: { x: 1 } },
        }),
        validScene('dup', 'Segunda', { analogRack: { enabled: 'sim', mix: 0.5 } }),
      ],
    };
    const path = join(dir, 'aceito.json');
    writeFileSync(path, JSON.stringify(file));
    expect(await importFile(desk, path)).toBe('2 cenas importadas.');
    const [a, b] = await scenes(desk);
    expect(a.layers.map((l: any) => [l.preset, l.opacity, l.blendMode])).toEqual([
      ['waves', 1, 'normal'],
      ['fractal', 1, 'normal'],
    ]);
    expect(new Set(a.layers.map((l: any) => l.id)).size).toBe(2);
    expect([a.params.speed, a.params.hue, a.params.colorMode]).toEqual([1, 0.25, 'psychedelic']);
    expect(b.id).not.toBe(a.id);
    expect([b.analogRack.enabled, b.analogRack.mix]).toEqual([false, 0.5]);
    expect(
      await desk.evaluate(() => [
        (window as any).__xss ?? null,
        document.querySelectorAll('.cenas img[src="x"]').length,
        document.querySelector('.cena-nome')!.textContent,
      ]),
    ).toEqual([null, 0, '<img src=x onerror="window.__xss=1">']);
  });

  it('a stored list with bad entries keeps its good scenes at start-up', async () => {
    const good = validScene('1-bom', 'Boa');
    await desk.evaluate(
      (list) => localStorage.setItem('prismotron:saved-shows', list),
      JSON.stringify([null, good, { name: 'sem efeito' }, { ...good, id: '2-x', params: 'errado', name: 'Tipos' }]),
    );
    await desk.evaluate(() => ((window as any).__antes = true));
    await desk.send('Page.reload', {});
    await waitFor(
      () =>
        desk.evaluate(
          () => !(window as any).__antes && !!(window as any).__prismotron && document.readyState === 'complete',
        ),
      30_000,
      'the desk to reload',
    );
    expect((await scenes(desk)).map((s) => [s.id, s.name, s.params?.speed])).toEqual([
      ['1-bom', 'Boa', 1],
      ['2-x', 'Tipos', 1],
    ]);
    expect(await pictureMoves(desk)).toBe(true);
  });
});
