// What the audio tests watch inside the program's desk page: the renderer's uBass as uploaded
// to WebGL (recorded by a wrapper installed before any page script runs), and every levels
// record the audio engine hands to the store.
import type { CdpPage } from '../support/programa';
import { waitFor } from '../support/programa';

const UNIFORM_SPY = `(() => {
  const names = new WeakMap();
  window.__uBass = [];
  for (const proto of [WebGLRenderingContext.prototype, WebGL2RenderingContext.prototype]) {
    const getLocation = proto.getUniformLocation;
    proto.getUniformLocation = function (program, name) {
      const loc = getLocation.call(this, program, name);
      if (loc) names.set(loc, name);
      return loc;
    };
    const record = (loc, v) => {
      if (loc && names.get(loc) === 'uBass') {
        window.__uBass.push([performance.timeOrigin + performance.now(), v]);
        if (window.__uBass.length > 2000) window.__uBass.splice(0, 1000);
      }
    };
    // the renderer may hand a value over either way: as a number or as a one-element array
    const set1f = proto.uniform1f;
    proto.uniform1f = function (loc, v) {
      record(loc, v);
      return set1f.call(this, loc, v);
    };
    const set1fv = proto.uniform1fv;
    proto.uniform1fv = function (loc, v, ...rest) {
      record(loc, v[0]);
      return set1fv.call(this, loc, v, ...rest);
    };
  }
})();`;

// Reloads the page with the uniform wrapper in place and waits for the store and renderer.
export async function watchDesk(desk: CdpPage): Promise<void> {
  await desk.send('Page.enable');
  await desk.send('Page.addScriptToEvaluateOnNewDocument', { source: UNIFORM_SPY });
  await desk.send('Page.reload', { ignoreCache: true });
  await waitFor(
    () => desk.evaluate(() => !!(window as any).__prismotron && (window as any).__uBass?.length > 0),
    30_000,
    'the desk to render again with the uniform wrapper',
  );
}

export function invoke(page: CdpPage, command: string, args: Record<string, unknown> = {}) {
  return page.evaluate(
    async ([c, a]) => {
      try {
        return { ok: await (window as any).__PRISMOTRON__.core.invoke(c, a) };
      } catch (e) {
        return { erro: String(e) };
      }
    },
    [command, args] as [string, Record<string, unknown>],
  );
}

export function store(page: CdpPage, action: string, ...args: unknown[]) {
  return page.evaluate(
    ([a, xs]) => {
      (window as any).__prismotron.getState()[a as string](...(xs as unknown[]));
      return true;
    },
    [action, args] as [string, unknown[]],
  );
}

export function storeField<T>(page: CdpPage, field: string): Promise<T> {
  return page.evaluate((f) => (window as any).__prismotron.getState()[f as string], field) as Promise<T>;
}

// The uBass values the renderer uploaded during the next `ms` milliseconds.
export function uBassOver(page: CdpPage, ms: number): Promise<number[]> {
  return page.evaluate(async (ms) => {
    const w = window as any;
    const from = performance.timeOrigin + performance.now();
    await new Promise((r) => setTimeout(r, ms));
    return w.__uBass.filter(([t]: [number, number]) => t >= from).map(([, v]: [number, number]) => v);
  }, ms);
}
