// The desk in the real program: the first-visit tour, real key presses over the DevTools
// protocol, stage mode against the window manager's full screen, and panels kept across a restart.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { afterAll, describe, expect, it } from 'vitest';
import { PRESETS } from '../../web/visual/catalog';
import { Program, waitFor, x11Windows, type CdpPage } from '../support/programa';

const run = promisify(execFile);
let program: Program | undefined;
let desk: CdpPage;
afterAll(async () => {
  await program?.close();
});

const MODIFIERS = { Alt: 1, Control: 2, Meta: 4, Shift: 8 } as const;

/** One real key press: key down (with its text when printable) and key up. */
async function press(page: CdpPage, key: string, modifiers: (keyof typeof MODIFIERS)[] = []): Promise<void> {
  const mask = modifiers.reduce((m, k) => m | MODIFIERS[k], 0);
  const special: Record<string, { code: string; vk: number; text?: string }> = {
    ' ': { code: 'Space', vk: 32, text: ' ' },
    Escape: { code: 'Escape', vk: 27 },
    Enter: { code: 'Enter', vk: 13, text: '\r' },
    ArrowUp: { code: 'ArrowUp', vk: 38 },
  };
  const info = special[key] ?? {
    code: /\d/.test(key) ? `Digit${key}` : `Key${key.toUpperCase()}`,
    vk: key.toUpperCase().charCodeAt(0),
    text: key,
  };
  const text = mask & (MODIFIERS.Control | MODIFIERS.Alt | MODIFIERS.Meta) ? undefined : info.text;
  await page.send('Input.dispatchKeyEvent', {
    type: text ? 'keyDown' : 'rawKeyDown',
    key,
    code: info.code,
    windowsVirtualKeyCode: info.vk,
    modifiers: mask,
    text,
    unmodifiedText: text,
  });
  await page.send('Input.dispatchKeyEvent', {
    type: 'keyUp',
    key,
    code: info.code,
    windowsVirtualKeyCode: info.vk,
    modifiers: mask,
  });
}

const store = <T>(page: CdpPage, expr: string) =>
  page.evaluate(`(() => { const s = window.__prismotron.getState(); return ${expr}; })()`) as Promise<T>;

async function deskWindowFullscreen(): Promise<boolean> {
  const [w] = (await x11Windows()).filter((x) => x.name === 'PRISMOTRON');
  const { stdout } = await run('xprop', ['-id', w.id, '_NET_WM_STATE']);
  return stdout.includes('_NET_WM_STATE_FULLSCREEN');
}

async function startDesk(home?: string): Promise<void> {
  program = await Program.start({ automation: false, home });
  desk = await program.page('/app.html', 60_000);
  await waitFor(() => desk.evaluate(() => !!document.querySelector('[data-painel="audio"]')), 60_000, 'desk panels');
}

describe('desk in the program', { timeout: 300_000 }, () => {
  let home = '';

  it('a fresh home gets the tour once, "1 de 7" to "7 de 7"', async () => {
    await startDesk();
    home = program!.home;
    // a light output, so software GL leaves room for the page
    await desk.evaluate(() => (window as any).__prismotron.getState().setRenderRes('auto'));
    for (let i = 1; i <= 7; i++) {
      const text = await waitFor(
        () =>
          desk.evaluate(
            (n) =>
              document.querySelector('.tour-prismotron .driver-popover-progress-text')?.textContent === `${n} de 7` ||
              undefined,
            i,
          ),
        30_000,
        `tour step ${i}`,
      );
      expect(text).toBe(true);
      const label = await desk.evaluate(
        () => (document.querySelector('.tour-prismotron .driver-popover-next-btn') as HTMLButtonElement).textContent,
      );
      expect(label).toBe(i === 7 ? 'Tocar' : 'Próximo');
      await desk.evaluate(() =>
        (document.querySelector('.tour-prismotron .driver-popover-next-btn') as HTMLButtonElement).click(),
      );
    }
    await waitFor(
      () => desk.evaluate(() => !document.querySelector('.tour-prismotron') || undefined),
      10_000,
      'tour to close',
    );
    expect(await desk.evaluate(() => localStorage.getItem('prismotron:tour-visto'))).toBe('1');
  });

  it('real keys: Space toggles audio without scrolling, 7 picks the seventh effect, Ctrl+L nothing, "f" in a field stays there', async () => {
    await desk.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    const scrolls = () =>
      desk.evaluate(() => [window.scrollY, ...[...document.querySelectorAll('.coluna')].map((c) => c.scrollTop)]);
    const before = await scrolls();
    await press(desk, ' ');
    await waitFor(() => store<boolean>(desk, 's.audioStarted'), 10_000, 'audio on');
    await press(desk, ' ');
    await waitFor(async () => !(await store<boolean>(desk, 's.audioStarted')) || undefined, 10_000, 'audio off');
    expect(await scrolls()).toEqual(before);

    await press(desk, '7');
    expect(await store(desk, 's.preset')).toBe(PRESETS[6].id);
    const caption = await store<boolean>(desk, 's.captionEnabled');
    await press(desk, 'l', ['Control']);
    expect(await store(desk, 's.captionEnabled')).toBe(caption);

    await desk.evaluate(() => {
      (document.querySelector('[data-painel="shows"]') as HTMLDetailsElement).open = true;
      (document.querySelector('[data-painel="shows"] input[aria-label="Nome da cena"]') as HTMLInputElement).focus();
    });
    await press(desk, 'f');
    expect(await desk.evaluate(() => (document.activeElement as HTMLInputElement).value)).toBe('f');
    expect(await store(desk, 's.fullscreen')).toBe(false);
    await desk.evaluate(() => (document.activeElement as HTMLElement).blur());
  });

  it('the engine of the window runs the page libraries: a layer card moved by keys, the column eased by the wheel', async () => {
    const presets = () => store<string[]>(desk, 's.layers.map((l) => l.preset)');
    await desk.evaluate(() => {
      const s = (window as any).__prismotron.getState();
      s.addLayer('waves');
      s.addLayer('glitch');
    });
    const [base] = await presets();
    await desk.evaluate(() => (document.querySelector('[aria-label="Reordenar camada L3"]') as HTMLElement).focus());
    await press(desk, 'Enter');
    await press(desk, 'ArrowUp');
    await waitFor(
      () =>
        desk.evaluate(
          () => document.querySelector('[id^="DndLiveRegion"]')?.textContent?.includes('na posição L2') || undefined,
        ),
      10_000,
      'card over L2',
    );
    await press(desk, 'Enter');
    await waitFor(async () => (await presets())[1] === 'glitch' || undefined, 10_000, 'layers reordered');
    expect(await presets()).toEqual([base, 'glitch', 'waves']);

    // the Mesa column is driven by the smooth-scrolling library: a wheel turn eases it along
    const col = await desk.evaluate(() => {
      const c = document.querySelector('.coluna-mesa') as HTMLElement;
      c.scrollTop = 0;
      const seen = new Set<string>();
      (window as any).__classesDaColuna = seen;
      new MutationObserver(() => c.classList.forEach((n) => seen.add(n))).observe(c, { attributes: true });
      const r = c.getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + 20 };
    });
    await desk.send('Input.dispatchMouseEvent', { type: 'mouseWheel', x: col.x, y: col.y, deltaX: 0, deltaY: 300 });
    await waitFor(
      () => desk.evaluate(() => document.querySelector('.coluna-mesa')!.scrollTop > 100 || undefined),
      15_000,
      'column scrolled',
    );
    expect(await desk.evaluate(() => (window as any).__classesDaColuna.has('lenis-smooth'))).toBe(true);
  });

  it('F fills the screen and Escape leaves; leaving full screen by the window manager ends stage mode', async () => {
    await press(desk, 'f');
    await waitFor(() => deskWindowFullscreen(), 15_000, 'window full screen');
    expect(await store(desk, 's.fullscreen')).toBe(true);
    await press(desk, 'Escape');
    await waitFor(async () => !(await deskWindowFullscreen()) || undefined, 15_000, 'window back from full screen');
    expect(await store(desk, 's.fullscreen')).toBe(false);
    // the page learns it left full screen a moment after the window manager does; a key pressed
    // before that would find the page still full screen and ask for nothing
    await waitFor(
      () => desk.evaluate(() => !document.fullscreenElement || undefined),
      15_000,
      'page out of full screen',
    );

    await press(desk, 'F', ['Shift']);
    await waitFor(() => deskWindowFullscreen(), 15_000, 'window full screen again');
    // the window manager is asked to undo it only once the page is full screen too
    await waitFor(() => desk.evaluate(() => !!document.fullscreenElement || undefined), 15_000, 'page full screen');
    const [w] = (await x11Windows()).filter((x) => x.name === 'PRISMOTRON');
    await run('wmctrl', ['-i', '-r', w.id, '-b', 'remove,fullscreen']);
    await waitFor(async () => !(await store<boolean>(desk, 's.fullscreen')) || undefined, 15_000, 'stage mode to end');
    // the window tells the page to leave full screen as well; the document follows a moment later
    await waitFor(
      () => desk.evaluate(() => !document.fullscreenElement || undefined),
      15_000,
      'page out of full screen after the window manager',
    );
  });

  it('a panel opened before a restart is open after it, and the tour does not come back', async () => {
    await desk.evaluate(() => (document.querySelector('[data-painel="gravar"] > summary') as HTMLElement).click());
    await waitFor(
      () =>
        desk.evaluate(() => localStorage.getItem('prismotron:paineis-abertos')?.includes('"gravar":true') || undefined),
      10_000,
      'panel stored',
    );
    await program!.close();
    program = undefined;

    await startDesk(home);
    expect(
      await desk.evaluate(() => (document.querySelector('[data-painel="gravar"]') as HTMLDetailsElement).open),
    ).toBe(true);
    // the automatic check runs in the effects of the panels' first render, which have all run by
    // the second frame after it; a tour it starts puts its overlay up at once
    const overlays = await desk.evaluate(async () => {
      for (let i = 0; i < 2; i++) await new Promise((r) => requestAnimationFrame(r));
      return document.querySelectorAll('.tour-prismotron, .driver-overlay').length;
    });
    expect(overlays).toBe(0);
  });
});
