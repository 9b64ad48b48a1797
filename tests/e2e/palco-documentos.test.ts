// Hostile documents against the real pages: a phone holding the key writes, one at a time,
// each document found to break the pages (inherited names as values and members, numbers far
// outside the controls, layer lists tens of thousands long, an object where a name belongs).
// The desk, the projection window and a phone (Chromium) must take each one without a
// main-thread task over 100 ms, keep drawing a moving picture, keep their state inside the
// controls' ranges, and the desk writes its own good values back over the hostile ones.
import { request } from 'node:http';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { validDocument } from '../../web/shared/remote/validDocument';
import { RACK_RANGES } from '../../web/visual/analogRack';
import { PARAM_RANGES } from '../../web/visual/params';
import { RENDER_RES_IDS } from '../../web/visual/sizing';
import { launchChromium } from '../support/browser';
import { CELULAR, daLoja, enderecoDoPalco, lerDocumento, projecaoPequena } from '../support/celular';
import { Program, waitFor, type CdpPage } from '../support/programa';

let program: Program;
let desk: CdpPage;
let stage: CdpPage;
let browser: Browser;
let phone: Page;
let base: string;
let key: string;
const phoneErrors: string[] = [];

const LONG_TASK_MS = 100;

// Long tasks of a page, kept from the moment this is installed (Chromium reports those over 50 ms).
const watchLongTasks = () => {
  const w = window as any;
  if (w.__longas) return;
  w.__longas = [];
  new PerformanceObserver((l) => {
    for (const e of l.getEntries()) w.__longas.push({ at: e.startTime, ms: e.duration });
  }).observe({ type: 'longtask' });
};
// Notes the moment a window's store takes the hue `hue`: that happens inside the task that
// applies the document (and React draws the change before that task ends).
const markStore = (hue: number) => {
  const w = window as any;
  w.__marca = null;
  const stop = w.__prismotron.subscribe((s: any) => {
    if (s.params.hue !== hue) return;
    w.__marca = performance.now();
    stop();
  });
};
// The same on the phone: the moment its "Matiz" fader shows `hue`.
const markPhone = (hue: number) => {
  const w = window as any;
  w.__marca = null;
  const o = new MutationObserver(() => {
    const f = document.querySelector('[role="slider"][aria-label="Matiz"]');
    if (Number(f?.getAttribute('aria-valuenow')) !== hue) return;
    w.__marca = performance.now();
    o.disconnect();
  });
  o.observe(document.body, { attributes: true, subtree: true, attributeFilter: ['aria-valuenow'] });
};
/** How long the task that applied the document ran (0 when it was under the 50 ms Chromium reports). */
const applyingTask = () => {
  const w = window as any;
  const t = w.__marca as number;
  const tasks = (w.__longas as { at: number; ms: number }[]).filter((e) => e.at <= t && t <= e.at + e.ms);
  return t === null ? -1 : Math.max(0, ...tasks.map((e) => e.ms));
};

/** Whether the show canvas draws and moves: its drawing buffer has a size and two samples differ. */
const drawsAndMoves = async () => {
  const c = document.querySelector('canvas[data-testid="visual-canvas"]') as HTMLCanvasElement;
  const gl = (c.getContext('webgl2') ?? c.getContext('webgl')) as WebGLRenderingContext;
  const sample = () => {
    const w = gl.drawingBufferWidth;
    const h = gl.drawingBufferHeight;
    const px = new Uint8Array(w * h * 4);
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, px);
    let hash = 0;
    for (let i = 0; i < px.length; i += 4 * 37) hash = (hash * 31 + px[i] + px[i + 1] + px[i + 2]) | 0;
    return { w, h, hash };
  };
  const a = sample();
  for (let i = 0; i < 30; i++) {
    await new Promise((r) => setTimeout(r, 150));
    const b = sample();
    if (b.w > 0 && b.h > 0 && b.hash !== a.hash) return true;
  }
  return false;
};

/** The store fields a hostile document could break, out of their controls' ranges. */
const storeProblems = ([params, rack, resIds]: [Record<string, any>, Record<string, any>, string[]]) => {
  const s = (globalThis as any).__prismotron.getState();
  const out: string[] = [];
  const inside = (v: unknown, r: { min: number; max: number }) =>
    typeof v === 'number' && Number.isFinite(v) && v >= r.min && v <= r.max;
  for (const k of Object.keys(params)) if (!inside(s.params[k], params[k])) out.push(`params.${k} ${s.params[k]}`);
  for (const k of Object.keys(rack)) if (!inside(s.analogRack[k], rack[k])) out.push(`rack.${k} ${s.analogRack[k]}`);
  if (!resIds.includes(s.renderRes)) out.push(`renderRes ${s.renderRes}`);
  if (s.layers.length < 1 || s.layers.length > 4) out.push(`${s.layers.length} layers`);
  if (!inside(s.sensitivity, { min: 0.3, max: 3 })) out.push(`sensitivity ${s.sensitivity}`);
  if (!inside(s.liveDwellSec, { min: 5, max: 120 })) out.push(`liveDwellSec ${s.liveDwellSec}`);
  const c = document.querySelector('canvas[data-testid="visual-canvas"]') as HTMLCanvasElement;
  if (!(c.width > 0 && c.height > 0)) out.push(`canvas ${c.width}×${c.height}`);
  return out;
};
const RANGES: [Record<string, any>, Record<string, any>, string[]] = [PARAM_RANGES, RACK_RANGES, [...RENDER_RES_IDS]];

// Each case writes its hostile members with a hue of its own: once a page shows that hue, it
// has taken the document.
const many = (n: number, entry: (i: number) => unknown) => Array.from({ length: n }, (_, i) => entry(i));
const CASES: [string, Record<string, unknown>][] = [
  ['an ordinary change', {}],
  ['renderRes "constructor"', { renderRes: 'constructor' }],
  ['renderRes "__proto__" and an inherited effect id', { renderRes: '__proto__', preset: 'toString' }],
  ['inherited names as params', { params: { constructor: 5, toString: 1, valueOf: 2, hasOwnProperty: 0 } }],
  ['speed 1e12', { params: { speed: 1e12 } }],
  ['speed 1e308', { params: { speed: 1e308 } }],
  ['rack 1e308', { rack: { enabled: true, feedbackEnabled: true, feedbackAmount: 1e308, glide: 1e308 } }],
  ['rack −1e308 after 1e308', { rack: { feedbackAmount: -1e308, mix: -1e308 } }],
  ['sensitivity, dwell and opacity far out', { sensitivity: 1e308, liveDwellSec: -1e308 }],
  // as many as the server's 1 MiB document holds (the page test takes 35,000)
  ['20,000 layer entries', { camadas: many(20_000, (i) => ({ id: `x${i}`, kind: 'shader' })) }],
  [
    'objects where the phone shows names',
    {
      audio: {
        apps: [
          { id: 'app.um', nome: { nome: 'x' } },
          { id: 'app.dois', nome: 'Dois' },
        ],
      },
      cenas: [{ id: 'c1', nome: ['x'], preset: 'waves' }],
      cameras: [{ id: 'cam', nome: { a: 1 } }],
    },
  ],
];

/** Whether `raw` holds every value the check kept in `kept`, unchanged. */
function sameWhereKept(raw: any, kept: any): boolean {
  if (Array.isArray(kept))
    return Array.isArray(raw) && raw.length === kept.length && kept.every((x, i) => sameWhereKept(raw[i], x));
  if (kept !== null && typeof kept === 'object')
    return raw !== null && typeof raw === 'object' && Object.keys(kept).every((k) => sameWhereKept(raw[k], kept[k]));
  return raw === kept;
}

// The members the desk writes, which it must bring back to good values.
const DESK_MEMBERS = ['preset', 'params', 'rack', 'camadas', 'renderRes', 'sensitivity', 'liveDwellSec'];

beforeAll(async () => {
  program = await Program.start();
  const e = await enderecoDoPalco(program);
  base = `http://127.0.0.1:${e.port}`;
  key = e.key;
  desk = await program.page('/app.html');
  stage = await projecaoPequena(program, desk, base, key);
  browser = await launchChromium();
  phone = await (await browser.newContext(CELULAR)).newPage();
  phone.on('pageerror', (err) => phoneErrors.push(err.message));
  await phone.goto(`${base}/remote?chave=${key}`);
  await phone.getByRole('slider', { name: 'Matiz' }).waitFor();
  // The rack's feedback on, as a show would have it: switching it on the first time builds its
  // programs, which the hostile rack values below must not be blamed for.
  await write({ rack: { enabled: true, feedbackEnabled: true } });
  for (const p of [desk, stage]) {
    await waitFor(
      async () => (await daLoja<boolean>(p, 's.analogRack.feedbackEnabled')) || undefined,
      20_000,
      'the rack on',
    );
    expect(await p.evaluate(drawsAndMoves)).toBe(true);
    await p.evaluate(watchLongTasks);
  }
  await phone.evaluate(watchLongTasks);
  await waitFor(async () => (await lerDocumento(base)).audio !== undefined || undefined, 20_000, 'the desk snapshot');
}, 240_000);
afterAll(async () => {
  await browser?.close();
  await program?.close();
});

/** A phone's write with the key; the answer's status. */
function write(patch: unknown): Promise<number> {
  return new Promise((ok, fail) => {
    const req = request(
      `${base}/api/remote-state`,
      {
        method: 'POST',
        agent: false,
        headers: { connection: 'close', 'content-type': 'application/json', 'x-remote-key': key },
      },
      (res) => {
        res.resume();
        res.on('end', () => ok(res.statusCode!));
      },
    );
    req.on('error', fail);
    req.end(JSON.stringify(patch));
  });
}

describe('hostile documents from a phone with the key', () => {
  it.each(CASES.map(([name, patch], i) => [name, patch, 0.02 + i * 0.03] as const))(
    '%s: the pages take it quickly, keep drawing and stay valid',
    async (_, patch, hue) => {
      await desk.evaluate(markStore, hue);
      await stage.evaluate(markStore, hue);
      await phone.evaluate(markPhone, hue);
      const params = { ...((patch.params as object) ?? {}), hue };
      const status = await write({ ...patch, params });
      if (status !== 200) {
        // a server that refuses the member outright: the pages must take the next document
        expect(status).toBeGreaterThanOrEqual(400);
        expect(status).toBeLessThan(500);
        expect(await write({ params: { hue } })).toBe(200);
      }
      for (const [name, page] of [
        ['desk', desk],
        ['projection', stage],
      ] as const)
        await waitFor(
          async () => (await daLoja<number>(page, 's.params.hue')) === hue || undefined,
          10_000,
          `the ${name} taking the document`,
        );
      await waitFor(
        async () => Number(await phone.getByRole('slider', { name: 'Matiz' }).getAttribute('aria-valuenow')) === hue,
        10_000,
        'the phone showing the document',
      );
      // the main-thread task in each page that took the document in and drew the change
      await new Promise((r) => setTimeout(r, 200));
      const tasks = {
        desk: await desk.evaluate(applyingTask),
        projection: await stage.evaluate(applyingTask),
        phone: await phone.evaluate(applyingTask),
      };
      for (const [page, ms] of Object.entries(tasks)) {
        expect(ms, page).toBeGreaterThanOrEqual(0);
        expect(ms, page).toBeLessThanOrEqual(LONG_TASK_MS);
      }
      for (const page of [desk, stage]) {
        expect(await page.evaluate(storeProblems, RANGES)).toEqual([]);
        expect(await page.evaluate(drawsAndMoves)).toBe(true);
      }
      // the phone still shows its tabs, the audio tab included
      await phone.getByRole('tab', { name: 'Áudio' }).click();
      await phone.getByRole('slider', { name: 'Ganho do áudio' }).waitFor();
      await phone.getByRole('tab', { name: 'Visual' }).click();
      await phone.getByRole('slider', { name: 'Matiz' }).waitFor();
      expect(phoneErrors).toEqual([]);

      // the desk writes its own values back over what it had to change (it cannot remove
      // members it does not know: refusing those is the server's part)
      await waitFor(
        async () => {
          const d = await lerDocumento(base);
          const v = validDocument(d)!;
          return DESK_MEMBERS.every((k) => sameWhereKept(d[k], v[k])) || undefined;
        },
        10_000,
        'the desk’s good values back in the document',
      );
    },
    90_000,
  );

  it('shows the applications on the phone while a name is not a text', async () => {
    await write({
      audio: {
        apps: [
          { id: 'app.um', nome: { nome: 'x' } },
          { id: 'app.dois', nome: 'Dois' },
        ],
      },
    });
    await phone.getByRole('tab', { name: 'Áudio' }).click();
    await phone.getByRole('button', { name: 'Dois' }).waitFor();
    await phone.getByRole('tab', { name: 'Visual' }).click();
    expect(phoneErrors).toEqual([]);
  });
});
