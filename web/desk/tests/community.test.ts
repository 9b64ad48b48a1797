// The "Comunidade" panel in Chromium against a stub of the shared-looks service: the list,
// publishing, likes and loading, hostile entries that must not reach the renderer, and a desk
// where no service answers.
import type { Browser, Page, Route } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Site } from '../../../tests/support/browser';
import { browserForFile } from '../../../tests/support/browser-for-file';
import { idade } from '../community/sharedLook';

let site: Site;
let browser: Browser;
browserForFile((s, b) => {
  site = s;
  browser = b;
});

const FORA = 'http://203.0.113.9';
const agora = Date.now();
const LISTA = [
  {
    id: 'a/b?c',
    name: 'Aurora',
    author: 'Lia',
    createdAt: new Date(agora - 5 * 60_000).toISOString(),
    preset: 'waves',
    params: { intensity: 0.3, colorMode: 'fire' },
    keystone: { tl: [0.1, 0.1] },
    layers: [{ id: 'x', kind: 'shader', preset: 'glitch', enabled: true, opacity: 0.5, blendMode: 'screen' }],
    likes: 3,
  },
  {
    id: 'mal',
    name: { html: '<b>x</b>' },
    author: 5,
    createdAt: 'ontem',
    preset: 'nao-existe',
    params: { intensity: 'alto', speed: null, colorMode: 'xx', zoom: 1.5 },
    keystone: { tl: ['a', 0], tr: [0.9, 0.1], bl: { x: 1 } },
    layers: Array.from({ length: 5 }, (_, i) => ({ id: `l${i}`, kind: 'shader', preset: 'waves' })),
    likes: -1,
  },
  {
    id: 'midia',
    name: 'Mídia',
    preset: 'fractal',
    layers: [
      { id: 'm', kind: 'image', src: `${FORA}/y.png` },
      { id: 'n', kind: 'shader', preset: 'sem-isso' },
    ],
    likes: 1,
  },
  null,
  7,
  [],
  { name: 'sem id' },
];

interface Stub {
  list: (route: Route) => Promise<void>;
  publish: (route: Route) => Promise<void>;
  posted: unknown[];
  likes: string[];
}

function json(route: Route, status: number, body: unknown) {
  return route.fulfill({ status, contentType: 'application/json', body: JSON.stringify(body) });
}

async function openDesk(stub: Stub | null, foreign: string[], errors: string[]): Promise<Page> {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  page.setDefaultTimeout(90_000);
  page.on('pageerror', (e) => errors.push(e.message));
  const origin = new URL(site.url).origin;
  page.on('request', (r) => {
    const u = r.url();
    if (!u.startsWith(origin) && !u.startsWith('data:') && !u.startsWith('blob:')) foreign.push(u);
  });
  await page.route(/\/api\/community/, async (route) => {
    const req = route.request();
    const path = new URL(req.url()).pathname;
    if (!stub) return route.fulfill({ status: 404, contentType: 'text/html', body: '<!doctype html><p>não há</p>' });
    if (req.method() === 'GET') return stub.list(route);
    if (path === '/api/community') {
      stub.posted.push(JSON.parse(req.postData() ?? 'null'));
      return stub.publish(route);
    }
    stub.likes.push(path);
    return json(route, 200, { likes: 4 });
  });
  await page.goto(site.url + 'app.html');
  await page.waitForSelector('[data-painel="comunidade"]');
  await page.evaluate(() => (window as any).__prismotron.getState().setRenderRes('auto'));
  await page.locator('[data-painel="comunidade"] > summary').click();
  return page;
}

const state = (page: Page) => page.evaluate(() => JSON.parse(JSON.stringify((window as any).__prismotron.getState())));
const panel = (page: Page) => page.locator('[data-painel="comunidade"]');

describe('age of a look', () => {
  it('reads minutes, hours and days, and "agora" for what cannot be read', () => {
    const t = Date.UTC(2026, 0, 10, 12);
    const cases: [string | number | null, string][] = [
      [t - 30_000, 'agora'],
      [t - 59 * 60_000, '59min'],
      [t - 60 * 60_000, '1h'],
      [new Date(t - 23.5 * 3600_000).toISOString(), '23h'],
      [t - 3 * 86400_000, '3d'],
      ['ontem', 'agora'],
      [null, 'agora'],
    ];
    for (const [c, want] of cases) expect(idade(c, t), String(c)).toBe(want);
  });
});

describe('shared looks with a service', { timeout: 300_000 }, () => {
  let page: Page;
  const foreign: string[] = [];
  const errors: string[] = [];
  const stub: Stub = {
    list: (route) => json(route, 200, LISTA),
    publish: (route) => json(route, 201, { ok: true }),
    posted: [],
    likes: [],
  };
  beforeAll(async () => {
    page = await openDesk(stub, foreign, errors);
  });
  afterAll(() => page?.close());

  it('lists what passes the checks, each with its effect, author and age', async () => {
    await panel(page).getByText('Da comunidade (3)').waitFor();
    const rows = await panel(page)
      .locator('.comunidade-item')
      .evaluateAll((l) =>
        l.map((e) => [
          e.querySelector('strong')!.textContent,
          e.querySelector('small')!.textContent,
          e.querySelector('.comunidade-icone')!.textContent,
        ]),
      );
    expect(rows).toEqual([
      ['Aurora', 'por Lia · 5min atrás', '〰️'],
      ['Visual sem nome', 'por Anônimo · agora atrás', '🎬'],
      ['Mídia', 'por Anônimo · agora atrás', '🌀'],
    ]);
  });

  it('loading takes only the checked fields; hostile ones leave the picture running', async () => {
    const before = await state(page);
    await panel(page)
      .locator('.comunidade-item', { hasText: 'Visual sem nome' })
      .getByRole('button', { name: 'Carregar' })
      .click();
    let s = await state(page);
    expect(s.preset).toBe(before.preset);
    expect(s.params).toEqual({ ...before.params, zoom: 1.5 });
    expect(s.keystone).toEqual({ ...before.keystone, tr: [0.9, 0.1] });
    expect(s.layers).toEqual(before.layers); // five layers: refused whole

    await panel(page)
      .locator('.comunidade-item', { hasText: 'Mídia' })
      .getByRole('button', { name: 'Carregar' })
      .click();
    s = await state(page);
    expect(s.preset).toBe('fractal');
    expect(s.layers.map((l: any) => [l.kind, l.preset, l.src])).toEqual([['shader', 'fractal', undefined]]);

    await panel(page)
      .locator('.comunidade-item', { hasText: 'Aurora' })
      .getByRole('button', { name: 'Carregar' })
      .click();
    s = await state(page);
    expect([s.preset, s.params.intensity, s.params.colorMode, s.keystone.tl]).toEqual([
      'waves',
      0.3,
      'fire',
      [0.1, 0.1],
    ]);
    expect(s.layers.map((l: any) => [l.kind, l.preset, l.opacity, l.blendMode])).toEqual([
      ['shader', 'glitch', 0.5, 'screen'],
    ]);
    // the renderer draws the loaded look: a frame renders without throwing
    const drawn = await page.evaluate(
      `import('/visual/engineHolder.ts').then((m) => { m.engineHolder.current.renderFrame(performance.now()); return true; })`,
    );
    expect(drawn).toBe(true);
    expect(errors).toEqual([]);
  });

  it('a like goes to the encoded id and replaces the count', async () => {
    await panel(page).getByRole('button', { name: 'Curtir Aurora' }).click();
    await panel(page).getByRole('button', { name: 'Curtir Aurora' }).filter({ hasText: '♥ 4' }).waitFor();
    expect(stub.likes).toEqual(['/api/community/a%2Fb%3Fc/like']);
  });

  it('publishes the look (shader layers only) and fetches the list again; failures say why', async () => {
    await page.evaluate(() =>
      (window as any).__prismotron.getState().addMediaLayer('image', 'blob:nada', 'foto.png', 10, 10),
    );
    const gets = stub.list;
    let listed = 0;
    stub.list = (route) => {
      listed++;
      return gets(route);
    };
    await panel(page).getByRole('textbox', { name: 'Nome do visual' }).fill('  Meu show  ');
    await panel(page).getByRole('button', { name: 'Compartilhar na comunidade' }).click();
    await page.waitForFunction(
      () => (document.querySelector('[aria-label="Nome do visual"]') as HTMLInputElement).value === '',
    );
    const body = stub.posted[0] as any;
    expect([body.name, body.author, body.preset]).toEqual(['Meu show', 'Anônimo', 'waves']);
    expect(body.layers.map((l: any) => l.kind)).toEqual(['shader']);
    expect(body.keystone.tl).toEqual([0.1, 0.1]);
    await expect.poll(() => listed).toBe(1);

    const failures: [(route: Route) => Promise<void>, RegExp][] = [
      [
        (route) => json(route, 400, { error: 'nome repetido' }),
        /^nome repetido\. A biblioteca compartilhada precisa das rotas \/api/,
      ],
      [(route) => route.fulfill({ status: 502, body: 'gateway' }), /^falhou \(HTTP 502\)\. /],
      [(route) => route.abort('connectionrefused'), /^sem conexão com a biblioteca compartilhada\. /],
    ];
    for (const [answer, want] of failures) {
      stub.publish = answer;
      await panel(page).getByRole('textbox', { name: 'Nome do visual' }).fill('Outro');
      await panel(page).getByRole('button', { name: 'Compartilhar na comunidade' }).click();
      const alert = panel(page).getByRole('alert');
      await alert.waitFor();
      expect(await alert.innerText()).toMatch(want);
      expect(await panel(page).getByRole('textbox', { name: 'Nome do visual' }).inputValue()).toBe('Outro');
    }

    // a list answer that is not a list leaves the shown list alone
    stub.list = (route) => json(route, 200, { name: { no: 'list' } });
    await panel(page).getByRole('button', { name: 'Atualizar biblioteca' }).click();
    await page.waitForFunction(() => !(window as any).__prismotron.getState().communityLoading);
    expect(await panel(page).getByText('Da comunidade (3)').count()).toBe(1);
    expect(foreign).toEqual([]);
    expect(errors).toEqual([]);
  });
});

describe('shared looks without a service', { timeout: 300_000 }, () => {
  it('says the library is unavailable and offers no action that would fail', async () => {
    const foreign: string[] = [];
    const errors: string[] = [];
    const page = await openDesk(null, foreign, errors);
    await panel(page).getByRole('status').filter({ hasText: 'Biblioteca compartilhada indisponível' }).waitFor();
    expect(await panel(page).getByRole('button', { name: 'Compartilhar na comunidade' }).isDisabled()).toBe(true);
    expect(await panel(page).getByRole('button', { name: 'Atualizar biblioteca' }).isDisabled()).toBe(true);
    expect(await panel(page).getByText('Nenhum visual compartilhado ainda.').count()).toBe(1);
    expect(errors).toEqual([]);
    expect(foreign).toEqual([]);
    await page.close();
  });
});
