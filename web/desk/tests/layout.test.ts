// The desk's frame in Chromium: the two layouts, panels remembered across reloads, the shortcut
// table with the keys it must leave alone, and the guided tour.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Site } from '../../../tests/support/browser';
import { browserForFile } from '../../../tests/support/browser-for-file';
import { PRESETS } from '../../model/catalog';
import { lerPaineisSalvos } from '../layout/panelState';

let site: Site;
let browser: Browser;
browserForFile((s, b) => {
  site = s;
  browser = b;
});

const state = (page: Page) => page.evaluate(() => JSON.parse(JSON.stringify((window as any).__prismotron.getState())));
const box = async (page: Page, sel: string) => (await page.locator(sel).first().boundingBox())!;

async function openDesk(viewport: { width: number; height: number }, init?: string): Promise<Page> {
  const page = await browser.newPage({ viewport, deviceScaleFactor: 1 });
  page.setDefaultTimeout(90_000);
  if (init) await page.addInitScript(init);
  await page.goto(site.url + 'app.html');
  await page.waitForSelector('[data-painel="audio"]');
  // nothing here looks at the picture: stop the frame loop so input is not queued behind
  // software-rendered frames
  await page.evaluate(`import('/visual/engineHolder.ts').then((m) => m.engineHolder.current.stop())`);
  return page;
}

describe('stored panel map', () => {
  it('keeps booleans of a plain object; anything else reads as nothing stored', () => {
    const cases: [string | null, Record<string, boolean>][] = [
      [null, {}],
      ['null', {}],
      ['[true, false]', {}],
      ['"gravar"', {}],
      ['42', {}],
      ['{not json', {}],
      ['{"gravar": true, "audio": false, "midi": "sim", "shows": null}', { gravar: true, audio: false }],
    ];
    for (const [raw, want] of cases) expect(lerPaineisSalvos(raw), String(raw)).toEqual(want);
  });
});

describe('desk frame', { timeout: 180_000 }, () => {
  let page: Page;
  const errors: string[] = [];
  beforeAll(async () => {
    page = await openDesk({ width: 1280, height: 800 });
    page.on('pageerror', (e) => errors.push(e.message));
  });
  afterAll(() => page?.close());

  it('wide: 56 px header, Entrada 288 px and Mesa 320 px around the preview; H hides both', async () => {
    expect((await box(page, 'header.mesa-topo')).height).toBe(56);
    expect((await page.getByRole('complementary', { name: 'Entrada' }).boundingBox())!.width).toBe(288);
    expect((await page.getByRole('complementary', { name: 'Mesa' }).boundingBox())!.width).toBe(320);
    const entrada = await box(page, '.coluna-entrada');
    const previa = await box(page, '.previa-caixa');
    const mesa = await box(page, '.coluna-mesa');
    expect(entrada.x + entrada.width).toBeLessThan(previa.x);
    expect(previa.x + previa.width).toBeLessThan(mesa.x);
    // live panels in the input column, the rest in the desk column
    expect(
      await page.locator('.coluna-entrada [data-painel]').evaluateAll((l) => l.map((e) => e.getAttribute('data-tour'))),
    ).toEqual(['audio', 'visuais']);
    expect(
      await page
        .locator('.coluna-mesa details[data-tour]')
        .evaluateAll((l) => l.map((e) => e.getAttribute('data-tour'))),
    ).toEqual(['camadas', 'rack', 'controles', 'legenda', 'gravar', 'midi', 'shows', 'comunidade']);
    expect(await page.locator('.barra-status').innerText()).toMatch(
      /Espaço\s*áudio.*F\s*palco.*1-9\s*preset.*camadas: 1.*preset: fractal.*○ parado/s,
    );

    await page.locator('body').press('h');
    expect(await page.locator('.coluna').evaluateAll((l) => l.map((e) => getComputedStyle(e).display))).toEqual([
      'none',
      'none',
    ]);
    expect((await box(page, '.previa-caixa')).width).toBeGreaterThan(1200);
    expect(await page.getByRole('button', { name: 'Painéis' }).getAttribute('aria-pressed')).toBe('true');
    await page.getByRole('button', { name: 'Painéis' }).click();
    expect((await state(page)).panelCollapsed).toBe(false);
  });

  it('narrow (1000 px): one column, the preview on top in 16:9, input panels first, no panel toggle', async () => {
    await page.setViewportSize({ width: 1000, height: 800 });
    try {
      const previa = await box(page, '.previa-caixa');
      expect(previa.width).toBeGreaterThan(900);
      expect(previa.width / previa.height).toBeCloseTo(16 / 9, 1);
      const tops = await page
        .locator('details[data-tour]')
        .evaluateAll((l) =>
          l.map((e) => [e.getAttribute('data-tour'), e.getBoundingClientRect().top, e.getBoundingClientRect().width]),
        );
      const order = [...tops].sort((a, b) => (a[1] as number) - (b[1] as number)).map((t) => t[0]);
      expect(order.slice(0, 3)).toEqual(['audio', 'visuais', 'camadas']);
      expect(new Set(tops.map((t) => Math.round(t[2] as number))).size).toBe(1); // one column, all as wide
      expect(tops.every((t) => (t[1] as number) > previa.y + previa.height)).toBe(true);
      expect(await page.getByRole('button', { name: 'Ocultar' }).isVisible()).toBe(false);
    } finally {
      await page.setViewportSize({ width: 1280, height: 800 });
    }
  });

  it('shortcuts act, and leave alone what belongs to fields, chords, repeats and focused controls', async () => {
    await page.evaluate(() => {
      const field = document.createElement('input');
      field.id = 't-campo';
      const area = document.createElement('textarea');
      area.id = 't-area';
      document.body.append(field, area);
    });
    const seventh = PRESETS[6].id;
    type Case = { name: string; focus?: string; keys: string[]; want: Record<string, unknown>; field?: string };
    const cases: Case[] = [
      { name: 'Space toggles audio', keys: ['Space'], want: { audioStarted: true } },
      { name: 'Space again stops it', keys: ['Space'], want: { audioStarted: false } },
      { name: '7 picks the seventh effect', keys: ['7'], want: { preset: seventh } },
      { name: '0 does nothing', keys: ['0'], want: { preset: seventh } },
      { name: 'K toggles mapping', keys: ['k'], want: { keystoneEnabled: true } },
      { name: 'shift+K too', keys: ['Shift+K'], want: { keystoneEnabled: false } },
      { name: 'L toggles the caption', keys: ['l'], want: { captionEnabled: true } },
      { name: 'Ctrl+L changes nothing', keys: ['Control+l'], want: { captionEnabled: true } },
      { name: 'Alt+K changes nothing', keys: ['Alt+k'], want: { keystoneEnabled: false } },
      { name: 'Meta+F changes nothing', keys: ['Meta+f'], want: { fullscreen: false } },
      {
        name: 'Escape outside stage mode does nothing',
        keys: ['Escape'],
        want: { fullscreen: false, panelCollapsed: false },
      },
      {
        name: 'f typed in a text field stays there',
        focus: '#t-campo',
        keys: ['f', '1', 'Space'],
        want: { fullscreen: false, preset: seventh, audioStarted: false },
        field: 'f1 ',
      },
      {
        name: 'keys in a text area stay there',
        focus: '#t-area',
        keys: ['h', 'l'],
        want: { panelCollapsed: false, captionEnabled: true },
        field: 'hl',
      },
      {
        name: 'Space on a focused button presses the button, not audio',
        focus: '[data-painel="audio"] button[title="Fonte: Demo"]',
        keys: ['Space'],
        want: { audioStarted: false, audioSource: 'demo' },
      },
      {
        name: 'Space on a check box ticks it',
        focus: '[data-camada="BASE"] input[type=checkbox]',
        keys: ['Space'],
        want: { audioStarted: false },
      },
      {
        name: 'letters and digits on a select never fire F or 1-9',
        focus: '[data-camada="BASE"] select',
        keys: ['f', '2', 'Space'],
        want: { fullscreen: false, preset: seventh, audioStarted: false },
      },
    ];
    for (const c of cases) {
      if (c.focus) await page.focus(c.focus);
      else await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
      for (const k of c.keys) await page.keyboard.press(k);
      const s = await state(page);
      for (const [k, v] of Object.entries(c.want)) expect(s[k], `${c.name}: ${k}`).toEqual(v);
      if (c.field) expect(await page.inputValue(c.focus!), c.name).toBe(c.field);
    }
    // the check box took its own Space
    expect((await state(page)).layers[0].enabled).toBe(false);
    await page.evaluate(() =>
      (window as any).__prismotron
        .getState()
        .updateLayer((window as any).__prismotron.getState().layers[0].id, { enabled: true }),
    );

    // a held key repeats: only the first press counts
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await page.keyboard.down('l');
    await page.keyboard.down('l');
    await page.keyboard.down('l');
    await page.keyboard.up('l');
    expect((await state(page)).captionEnabled).toBe(false);

    // composing text with an input method fires nothing
    const composing = await page.evaluate(() => {
      const s = (window as any).__prismotron.getState();
      const before = s.keystoneEnabled;
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'k', isComposing: true, bubbles: true }));
      document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'Process', keyCode: 229, bubbles: true }));
      return (window as any).__prismotron.getState().keystoneEnabled === before;
    });
    expect(composing).toBe(true);
  });

  it('Space stops at audio: the page does not scroll, and preventDefault only when it toggles', async () => {
    await page.setViewportSize({ width: 1000, height: 700 });
    try {
      await page.evaluate(() => {
        (document.activeElement as HTMLElement | null)?.blur();
        (window as any).__spaceDefaults = [];
        window.addEventListener(
          'keydown',
          (e) => e.key === ' ' && setTimeout(() => (window as any).__spaceDefaults.push(e.defaultPrevented)),
        );
      });
      await page.keyboard.press('Space');
      await page.focus('[data-painel="audio"] button[title="Fonte: Demo"]');
      await page.keyboard.press('Space');
      await page.waitForFunction(() => (window as any).__spaceDefaults.length === 2);
      expect(await page.evaluate(() => (window as any).__spaceDefaults)).toEqual([true, false]);
      expect((await state(page)).audioStarted).toBe(true);
      await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
      const before = await page.evaluate(() => window.scrollY);
      await page.keyboard.press('Space');
      await page.waitForTimeout(300); // any smooth scroll would have moved by now
      expect(await page.evaluate(() => window.scrollY)).toBe(before);
      expect((await state(page)).audioStarted).toBe(false);
    } finally {
      await page.setViewportSize({ width: 1280, height: 800 });
    }
  });

  it('F enters stage mode and Escape leaves it; stage mode shows its own chrome', async () => {
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await page.keyboard.press('f');
    await page.getByRole('button', { name: 'Sair (Esc)' }).waitFor();
    expect(await box(page, '.previa-caixa')).toEqual({ x: 0, y: 0, width: 1280, height: 800 });
    expect(await page.getByRole('button', { name: 'Sair', exact: true }).getAttribute('aria-pressed')).toBe('true');
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Sair (Esc)' }).waitFor({ state: 'detached' });
    expect((await state(page)).fullscreen).toBe(false);
    expect(errors).toEqual([]);
  });

  it('walks its seven stops from the Tour button; keys wait while it runs; stage mode ends it', async () => {
    // driven by automation: it did not start by itself
    expect(await page.locator('.tour-prismotron').count()).toBe(0);
    await page.evaluate(() => (window as any).__prismotron.getState().setPanelCollapsed(true));
    await page.getByRole('button', { name: 'Tour da mesa' }).click();
    expect(await page.evaluate(() => localStorage.getItem('prismotron:tour-visto'))).toBe('1');
    expect((await state(page)).panelCollapsed).toBe(false);
    const pop = page.locator('.driver-popover.tour-prismotron');
    const anchors = [null, 'audio', 'visuais', 'tela', 'camadas', 'saida', 'tour'];
    for (let i = 0; i < anchors.length; i++) {
      await page.locator('.driver-popover-progress-text', { hasText: `${i + 1} de 7` }).waitFor();
      const lit = await page.evaluate(
        () => document.querySelector('.driver-active-element')?.getAttribute('data-tour') ?? null,
      );
      expect(lit, `step ${i + 1}`).toBe(anchors[i]);
      if (i === 0) {
        expect(await pop.locator('.driver-popover-title').innerText()).toBe('PRISMOTRON em um minuto');
        expect(await pop.locator('.driver-popover-prev-btn').isVisible()).toBe(false);
        // keys are the tour's while it runs
        await page.keyboard.press('l');
        expect((await state(page)).captionEnabled).toBe(false);
      }
      if (i === 2) expect(await pop.locator('.driver-popover-title').innerText()).toBe(`${PRESETS.length} efeitos`);
      const next = pop.locator('.driver-popover-next-btn');
      expect(await next.innerText()).toBe(i === anchors.length - 1 ? 'Tocar' : 'Próximo');
      if (i > 0) expect(await pop.locator('.driver-popover-prev-btn').innerText()).toBe('Voltar');
      if (i < anchors.length - 1) await next.click();
    }
    await pop.locator('.driver-popover-next-btn').click();
    await pop.waitFor({ state: 'detached' });

    // a phone's "palco" command (or the button) ends a running tour
    await page.getByRole('button', { name: 'Tour da mesa' }).click();
    await pop.waitFor();
    await page.evaluate(() => (window as any).__prismotron.getState().setFullscreen(true));
    await pop.waitFor({ state: 'detached' });
    // and in stage mode the tour only marks itself seen
    await page.evaluate(() => localStorage.removeItem('prismotron:tour-visto'));
    await page.evaluate(`import('/desk/tour/tour.ts').then((m) => m.iniciarTour())`);
    expect(await page.evaluate(() => localStorage.getItem('prismotron:tour-visto'))).toBe('1');
    expect(await pop.count()).toBe(0);
    // keys work again once it is gone
    await page.keyboard.press('Escape');
    expect((await state(page)).fullscreen).toBe(false);
  });

  it('a panel opened or closed is the same after a reload; a stored map that is not an object gives the defaults', async () => {
    const open = () =>
      page
        .locator('details[data-tour]')
        .evaluateAll((l) =>
          Object.fromEntries(l.map((e) => [e.getAttribute('data-tour'), (e as HTMLDetailsElement).open])),
        );
    const defaults = await open();
    expect(defaults).toEqual({
      audio: true,
      visuais: true,
      camadas: true,
      rack: true,
      controles: false,
      legenda: false,
      gravar: false,
      midi: false,
      shows: false,
      comunidade: false,
    });
    await page.locator('[data-painel="gravar"] > summary').click();
    await page.locator('[data-painel="audio"] > summary').click();
    // the details element reports its toggle in the task after the click
    await expect
      .poll(async () =>
        JSON.parse((await page.evaluate(() => localStorage.getItem('prismotron:paineis-abertos'))) ?? '{}'),
      )
      .toEqual({ gravar: true, audio: false });
    await page.reload();
    await page.waitForSelector('[data-painel="audio"]');
    expect(await open()).toEqual({ ...defaults, gravar: true, audio: false });

    // (other shapes are in the table above; one reload shows the page falls back to the defaults)
    await page.evaluate(() => localStorage.setItem('prismotron:paineis-abertos', '[true]'));
    await page.reload();
    await page.waitForSelector('[data-painel="audio"]');
    expect(await open()).toEqual(defaults);
  });
});
