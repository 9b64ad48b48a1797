// The check every page puts a received remote state document through, in real Chromium: the
// hostile documents found against the pages, then random documents applied to the real store
// in the desk's and the projection window's roles, with the glide and the engine clock running.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { browserForFile } from '../../../../tests/support/browser-for-file';

let page: Page;

browserForFile(
  async (site, browser) => {
    page = await browser.newPage();
    await page.goto(`${site.url}shared/remote/tests/document-harness.html`);
    await page.waitForFunction(() => (window as any).harnessReady === true);
  },
  // the fuzzing collects its own garbage before timing a document
  () => ['--js-flags=--expose-gc'],
);

/** validDocument of each input, built in the page (some inputs are not JSON: NaN, own __proto__). */
const checked = (inputs: string[]) =>
  page.evaluate(
    (srcs) => srcs.map((src) => (window as any).h.validDocument(new Function(`return (${src})`)())),
    inputs,
  );

describe('a received document', () => {
  it('keeps only known members, own keys, values from the tables and numbers inside their range', async () => {
    const cases: [string, unknown][] = [
      // inherited names read as values or as members
      [`{ renderRes: 'constructor', preset: '__proto__' }`, {}],
      [`{ renderRes: '1440', preset: 'glitch' }`, { renderRes: '1440', preset: 'glitch' }],
      [`{ params: { constructor: 1, toString: 2, hue: 0.4 } }`, { params: { hue: 0.4 } }],
      [`JSON.parse('{"params": {"__proto__": {"speed": 2}, "zoom": 1.5}}')`, { params: { zoom: 1.5 } }],
      // clamped to the control's range, or dropped when not a finite number
      [`{ params: { speed: 1e12, zoom: -1e308, hue: NaN, exposure: '2' } }`, { params: { speed: 2, zoom: 0.5 } }],
      [
        `{ rack: { feedbackAmount: 1e308, glide: -1, crtColorMode: 2.6, mixerMode: 'x' } }`,
        { rack: { feedbackAmount: 1, glide: 0, crtColorMode: 3 } },
      ],
      [`{ sensitivity: Infinity, liveDwellSec: 1e9, audioSource: 'toString' }`, { liveDwellSec: 120 }],
      // lists stop at their bound, entries missing what identifies them are dropped
      [
        `{ camadas: Array.from({ length: 35000 }, (_, i) => ({ id: 'c' + i, kind: 'shader', opacity: 9 })) }`,
        { camadas: [0, 1, 2, 3].map((i) => ({ id: `c${i}`, kind: 'shader', opacity: 1 })) },
      ],
      [
        `{ camadas: [null, 5, { id: 'a' }, { id: 'b', kind: 'camera', nome: {} }] }`,
        { camadas: [{ id: 'b', kind: 'camera' }] },
      ],
      // what the phone shows: a name that is not a text is not shown
      [
        `{ audio: { apps: [{ id: 'x', nome: { a: 1 } }, { id: 'y', nome: 'Som' }], volume: -3 } }`,
        { audio: { apps: [{ id: 'x' }, { id: 'y', nome: 'Som' }], volume: 0 } },
      ],
      [`{ legenda: { text: { t: 1 } }, keystone: { tl: [0, 0], tr: [1, 0], bl: [0, 1] } }`, {}],
      [`{ junk: 'x'.repeat(1 << 20), version: 7 }`, { version: 7 }],
    ];
    const got = await checked(cases.map(([src]) => src));
    cases.forEach(([src, want], i) => expect(got[i], src).toEqual(want));
  });

  it('signalling keeps a few receivers and refuses offers without a run', async () => {
    const [d] = await checked([
      `{ camCel: { sessao: 's1', ofertas: Object.fromEntries(Array.from({ length: 17000 }, (_, i) =>
          ['r' + i, i % 2 ? { sessao: 's1', sdp: 'v=0' } : { sdp: 'v=0' }])) } }`,
    ]);
    expect(Object.keys(d.camCel.ofertas)).toHaveLength(8);
    expect(Object.values(d.camCel.ofertas).every((o: any) => o.sessao === 's1')).toBe(true);
  });

  it('from random hostile documents always yields a valid one, and the store, glide and clock stay valid', async () => {
    const reports = await page.evaluate(() => [11, 29].map((seed) => (window as any).h.fuzz(seed, 100)));
    for (const r of reports) {
      expect(r.problems).toEqual([]);
      expect(r.documents).toBe(200);
      // the documents were not simply emptied: members came through
      expect(r.kept).toBeGreaterThan(r.documents * 3);
      // documents with 35,000 layers and 17,000 signalling entries among them
      expect(r.slowestMs).toBeLessThan(100);
    }
  });

  it('the rules the fuzzing checks against do catch unchecked documents', async () => {
    const caught = await page.evaluate(() => {
      const h = (window as any).h;
      const g = h.generator(5);
      return Array.from({ length: 20 }, () => h.problems(h.randomDocument(g)).length > 0).filter(Boolean).length;
    });
    expect(caught).toBeGreaterThan(15);
  });
});
