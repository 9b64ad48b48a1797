// The audio panel in Chromium with a fake microphone (a 150 Hz tone) and generated WAV tracks:
// import and transport, status texts, meters, the waterfall's rows and draws, and the track
// analysis with a stubbed suggestion service.
import type { Browser, Page } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import type { Site } from '../../../tests/support/browser';
import { browserForFile } from '../../../tests/support/browser-for-file';
import { fakeMicrophoneFlags, noise, tone, wav } from '../../visual/audio/tests/wav';

let site: Site;
let browser: Browser;
browserForFile(
  (s, b) => {
    site = s;
    browser = b;
  },
  () => fakeMicrophoneFlags(150),
);

// Before any page script: the output is made light, microphone requests can be refused on demand (window.refuseMic),
// every granted stream is kept (window.micStreams), the 8-second timers are held for the test
// to fire (window.heldTimers), and every draw call of the waterfall's WebGL context is counted.
const INIT = `
  // a light output from the very first frame: software WebGL at 1080 lines would stall the page
  let store;
  Object.defineProperty(window, '__prismotron', {
    configurable: true,
    get: () => store,
    set: (v) => { store = v; v.getState().setRenderRes('auto'); },
  });
  window.refuseMic = false;
  window.micStreams = [];
  const gum = navigator.mediaDevices.getUserMedia.bind(navigator.mediaDevices);
  navigator.mediaDevices.getUserMedia = async (c) => {
    if (window.refuseMic) throw new DOMException('Permission denied', 'NotAllowedError');
    const s = await gum(c);
    window.micStreams.push(s);
    return s;
  };
  window.heldTimers = [];
  const realTimeout = window.setTimeout.bind(window);
  window.setTimeout = (fn, ms, ...args) => {
    if (ms === 8000) { window.heldTimers.push(fn); return realTimeout(() => {}, 0); }
    return realTimeout(fn, ms, ...args);
  };
  window.waterfallDraws = 0;
  for (const proto of [WebGLRenderingContext.prototype, WebGL2RenderingContext.prototype])
    for (const name of ['drawArrays', 'drawElements', 'drawArraysInstanced', 'drawElementsInstanced']) {
      const real = proto[name];
      if (!real) continue;
      proto[name] = function (...a) {
        if (this.canvas && this.canvas.closest && this.canvas.closest('.cascata')) window.waterfallDraws++;
        return real.apply(this, a);
      };
    }
`;

async function openDesk(): Promise<Page> {
  const page = await browser.newPage({ viewport: { width: 1100, height: 2200 } });
  page.setDefaultTimeout(30_000);
  await page.addInitScript(INIT);
  await page.goto(site.url + 'app.html', { timeout: 90_000 });
  // software WebGL at the default output makes the first frames slow on a loaded machine
  await page.waitForFunction(
    () => !!(window as any).__prismotron && !!document.querySelector('[data-painel="audio"]'),
    null,
    { polling: 100, timeout: 90_000 },
  );
  // The preview is not looked at: its software-rendered frames would only slow the page down.
  await page.evaluate(`import('/visual/engineHolder.ts').then((m) => m.engineHolder.current?.stop())`);
  return page;
}

// One desk page for the whole file: each start costs many seconds of software WebGL.
let shared: Promise<Page> | null = null;
const desk = () => (shared ??= openDesk());

const act = (page: Page, action: string, ...args: unknown[]) =>
  page.evaluate(([a, xs]) => (window as any).__prismotron.getState()[a as string](...(xs as unknown[])), [
    action,
    args,
  ] as [string, unknown[]]);
const field = <T>(page: Page, f: string) =>
  page.evaluate((f) => (window as any).__prismotron.getState()[f], f) as Promise<T>;
const status = (page: Page) => page.locator('[data-painel="audio"] .audio-status');
async function statusIs(page: Page, text: string) {
  try {
    await page.waitForFunction((t) => document.querySelector('.audio-status')?.textContent === t, text, {
      polling: 50,
      timeout: 15_000,
    });
  } catch {
    expect(await status(page).innerText()).toBe(text); // says what the line shows instead
  }
}

// Hands a generated file to the panel's hidden file chooser.
async function importTrack(page: Page, name: string, bytes: Buffer) {
  await page
    .locator('[data-painel="audio"] input[type=file]')
    .setInputFiles({ name, mimeType: 'audio/wav', buffer: bytes });
}

describe('audio panel', { timeout: 120_000 }, () => {
  let page: Page;
  beforeAll(async () => {
    page = await desk();
  });

  it('"Trilha" without a track opens the chooser; cancelling it leaves the source as it was', async () => {
    const before = await field(page, 'audioSource');
    const trilha = page.locator('[data-painel="audio"] [aria-label="Fonte de áudio"] button', { hasText: 'Trilha' });
    // a chooser taken by the test and never answered is a cancelled one
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), trilha.click()]);
    expect(chooser.isMultiple()).toBe(false);
    expect(await field(page, 'audioSource')).toBe(before);
    expect(await trilha.getAttribute('aria-pressed')).toBe('false');
  });

  it('imports a track: name, "Trocar faixa", duration, play state and seeking', async () => {
    expect(await page.getByRole('button', { name: 'Importar música (mp3/wav)' }).count()).toBe(1);
    // long enough not to end on its own while a loaded machine runs the steps below
    await importTrack(page, 'tom de teste.wav', wav(40, tone(440, 0.5), 8000));
    await page.waitForFunction(() => document.querySelector('.audio-duracao')?.textContent === '0:40', null, {
      polling: 50,
    });
    expect(await page.locator('.audio-faixa').innerText()).toBe('🎵 tom de teste.wav');
    expect(await page.getByRole('button', { name: 'Trocar faixa' }).count()).toBe(1);
    expect(await status(page).innerText()).toBe('🎵 Trilha carregada — os visuais reagem ao áudio do arquivo');
    expect([await field(page, 'audioSource'), await field(page, 'audioStarted')]).toEqual(['file', true]);
    await page.waitForFunction(() => (window as any).__prismotron.getState().audioPlaying === true, null, {
      polling: 50,
    });

    await page.getByRole('slider', { name: 'Posição da trilha' }).fill('3.5');
    await page.waitForFunction(() => (window as any).__prismotron.getState().audioTime >= 3.5, null, { polling: 50 });
    expect(await page.locator('.audio-decorrido').innerText()).toMatch(/^0:0[34]$/);

    await page.getByRole('button', { name: 'Pausar' }).click();
    await page.waitForFunction(() => (window as any).__prismotron.getState().audioPlaying === false, null, {
      polling: 50,
      timeout: 5000,
    });
    expect(await page.getByRole('button', { name: 'Tocar' }).count()).toBe(1);
  });

  it('status texts: microphone working, refused (a retry opens it), disconnected; demo', async () => {
    await page.getByRole('button', { name: 'Mic', exact: true }).click();
    await statusIs(page, '🎙️ Microfone ativo — capturando áudio do ambiente');
    expect(await status(page).getAttribute('class')).not.toContain('audio-aviso');

    // refused: the beat stands in and the line says to grant the permission
    await page.evaluate(() => ((window as any).refuseMic = true));
    await page.getByRole('button', { name: 'Demo', exact: true }).click();
    await statusIs(page, '⚙️ Modo demo: batida sintética ativa. Use Mic, Sistema ou Trilha para som real.');
    expect(await status(page).getAttribute('class')).toContain('audio-aviso');
    await page.getByRole('button', { name: 'Mic', exact: true }).click();
    await statusIs(page, '⚙️ Microfone indisponível — usando batida demo. Conceda permissão de mic.');
    expect(await status(page).getAttribute('class')).toContain('audio-aviso');
    expect(await field(page, 'demoActive')).toBe(true);

    // granted now: choosing the microphone again opens it without a reload
    await page.evaluate(() => ((window as any).refuseMic = false));
    const opened = await page.evaluate(() => (window as any).micStreams.length);
    await page.getByRole('button', { name: 'Mic', exact: true }).click();
    await page.waitForFunction((n) => (window as any).micStreams.length > n, opened, { polling: 50 });
    await statusIs(page, '🎙️ Microfone ativo — capturando áudio do ambiente');
    expect(await field(page, 'demoActive')).toBe(false);

    // the interface goes away mid-show: its track ends
    await page.evaluate(() => {
      const streams = (window as any).micStreams as MediaStream[];
      streams[streams.length - 1].getAudioTracks()[0].dispatchEvent(new Event('ended'));
    });
    await statusIs(
      page,
      '⚙️ A entrada de áudio foi desconectada — usando batida demo. Reconecte a interface e toque em Mic de novo.',
    );
    expect(await field(page, 'demoActive')).toBe(true);
  });

  it('meters: orange from 0.92, not at 0.919; empty while audio is off', async () => {
    await act(page, 'setAudioSource', 'demo');
    await act(page, 'setAudioStarted', true);
    // the engine's own records would overwrite the chosen levels
    await page.evaluate(
      `import('/visual/audio/audioEngineHolder.ts').then((m) => { m.audioEngineHolder.current.onLevels = null; })`,
    );
    const meters = (levels: Record<string, number>) =>
      page.evaluate((levels) => {
        (window as any).__prismotron.getState().setAudioLevels({ ...levels, spectrum: new Array(64).fill(0) });
        return [...document.querySelectorAll('.medidor-fill')].map((el) => ({
          nivel: (el as HTMLElement).style.getPropertyValue('--nivel'),
          color: getComputedStyle(el).color,
        }));
      }, levels);
    const orange = 'rgb(255, 138, 61)';
    const m = await meters({ bass: 0.92, mid: 0.919, treble: 1.7, volume: -0.2 });
    expect(m.map((x) => x.nivel)).toEqual(['0.92', '0.919', '1', '0']);
    expect(m.map((x) => x.color === orange)).toEqual([true, false, true, false]);
    await act(page, 'setAudioStarted', false);
    const off = await page.evaluate(() =>
      [...document.querySelectorAll('.medidor-fill')].map((el) =>
        (el as HTMLElement).style.getPropertyValue('--nivel'),
      ),
    );
    expect(off).toEqual(['0', '0', '0', '0']);
  });

  it('waterfall: at most one row per 45 ms from the spectrum pairs; no draws while off, in full screen or hidden', async () => {
    const stats = () =>
      page.evaluate(
        `import('/desk/panels/audio/waterfallScene.ts').then((m) => ({ rows: m.waterfallStats.rows, newest: [...m.waterfallStats.newest], draws: window.waterfallDraws, at: performance.now() }))`,
      ) as Promise<{ rows: number; newest: number[]; draws: number; at: number }>;
    const spectrum = Array.from({ length: 64 }, (_, i) => (i === 0 ? 0.9 : i === 1 ? 0.5 : i < 10 ? 0.001 : i / 64));
    await act(page, 'setAudioStarted', true);
    await page.evaluate(
      `import('/visual/audio/audioEngineHolder.ts').then((m) => { m.audioEngineHolder.current.onLevels = null; })`,
    );
    await act(page, 'setAudioLevels', { bass: 0.5, mid: 0, treble: 0, volume: 0, spectrum });
    await page.locator('.cascata').scrollIntoViewIfNeeded();
    const a = await stats();
    await page.waitForTimeout(1000);
    const b = await stats();
    // the page's own clock between the two counts (a slow round trip must not shrink the bound)
    const elapsed = b.at - a.at;
    expect(b.rows - a.rows).toBeGreaterThan(3);
    expect(b.rows - a.rows).toBeLessThanOrEqual(Math.ceil(elapsed / 45) + 1);
    expect(b.draws).toBeGreaterThan(a.draws);
    // column t = mean of entries 2t and 2t+1, no lower than 0.015
    expect(b.newest[0]).toBeCloseTo(0.7, 6);
    expect(b.newest[1]).toBeCloseTo(0.015, 6);
    expect(b.newest[31]).toBeCloseTo((62 / 64 + 63 / 64) / 2, 6);

    const quiet = async (name: string) => {
      await page.waitForTimeout(150); // a draw already asked for may still land
      const before = await stats();
      await page.waitForTimeout(500);
      const after = await stats();
      expect({ name, draws: after.draws - before.draws, rows: after.rows - before.rows }).toEqual({
        name,
        draws: 0,
        rows: 0,
      });
    };
    await act(page, 'setAudioStarted', false);
    await quiet('audio off');
    await act(page, 'setAudioStarted', true);
    await act(page, 'setFullscreen', true);
    await quiet('full screen');
    await act(page, 'setFullscreen', false);
    await page.evaluate(() => ((document.querySelector('[data-painel="audio"]') as HTMLDetailsElement).open = false));
    await quiet('panel closed');
    await page.evaluate(() => ((document.querySelector('[data-painel="audio"]') as HTMLDetailsElement).open = true));
    const back = await stats();
    await page.waitForFunction((d) => (window as any).waterfallDraws > d, back.draws, { polling: 50 });
    await act(page, 'setAudioStarted', false);
  });
});

describe('track analysis', { timeout: 120_000 }, () => {
  let page: Page;
  // what the stubbed suggestion service does with the next request
  let service: (route: import('playwright-core').Route) => Promise<void> | void = (r) => r.fulfill({ status: 404 });
  const posted: { body: unknown; type: string | null }[] = [];
  beforeAll(async () => {
    page = await desk();
    await act(page, 'setAudioStarted', false);
    await page.route('**/api/analyze-track', (route) => {
      posted.push({ body: route.request().postDataJSON(), type: route.request().headers()['content-type'] ?? null });
      return service(route);
    });
  });

  // Segments of different loudness and colour: a 90 Hz tone, an 800 Hz tone and noise.
  const rich = (t: number) => {
    const k = Math.floor(t / 1.5);
    const n = noise(7);
    return (
      (0.1 + 0.1 * k) * Math.sin(2 * Math.PI * 90 * t) +
      (k % 2 ? 0.2 : 0.05) * Math.sin(2 * Math.PI * 800 * t) +
      0.05 * n(t)
    );
  };

  // The features as first described: decode with a fresh context, each eighth rendered through
  // the standard's own biquad filters offline, RMS of each rendering.
  const REFERENCE = `(async (url) => {
    const bytes = await (await fetch(url)).arrayBuffer();
    const buf = await new OfflineAudioContext(1, 1, 48000).decodeAudioData(bytes);
    const R = buf.sampleRate, x = buf.getChannelData(0), L = Math.floor(x.length / 8);
    const rms = async (seg, type, f, q) => {
      const oc = new OfflineAudioContext(1, L, R);
      const b = oc.createBuffer(1, L, R);
      b.copyToChannel(seg, 0);
      const src = oc.createBufferSource();
      src.buffer = b;
      const filter = oc.createBiquadFilter();
      filter.type = type;
      filter.frequency.value = f;
      if (q !== undefined) filter.Q.value = q;
      src.connect(filter).connect(oc.destination);
      src.start();
      const y = (await oc.startRendering()).getChannelData(0);
      let s = 0;
      for (let i = 0; i < y.length; i++) s += y[i] * y[i];
      return Math.sqrt(s / L);
    };
    const low = [], mid = [], high = [], mix = [];
    for (let k = 0; k < 8; k++) {
      const seg = x.slice(k * L, (k + 1) * L);
      low.push(await rms(seg, 'lowpass', 250));
      mid.push(await rms(seg, 'bandpass', 800, 0.7));
      high.push(await rms(seg, 'highpass', 2000));
      mix.push((low[k] + mid[k] + high[k]) / 3);
    }
    const mean = (a) => a.reduce((s, v) => s + v, 0) / a.length;
    const sd = (a) => Math.sqrt(mean(a.map((v) => (v - mean(a)) ** 2)));
    const [b, m, t] = [mean(low), mean(mid), mean(high)];
    return { avgBass: b, avgMid: m, avgTreble: t, energy: mean(mix), bassPunch: sd(low), brightness: t / (b + m + t + 0.000001), density: sd(mix),
      evolution: (mix[7] + mix[6]) / (mix[0] + mix[1] + 0.000001), duration: buf.duration };
  })`;
  const EXTRACT = `(url) => import('/visual/audio/analysis/extractFeatures.ts').then((m) => m.extractFeatures(url))`;

  const analyse = async () => {
    await page.getByRole('button', { name: 'Analisar com IA' }).click();
    await page.waitForFunction(() => !(window as any).__prismotron.getState().aiAnalyzing, null, { polling: 50 });
  };

  it("measures the features of the original method (filters run in the worker) and a kick track's tempo", async () => {
    await importTrack(page, 'rica.wav', wav(12, rich));
    const url = await field<string>(page, 'audioFileUrl');
    const [ours, ref] = (await Promise.all([
      page.evaluate(`(${EXTRACT})(${JSON.stringify(url)})`),
      page.evaluate(`${REFERENCE}(${JSON.stringify(url)})`),
    ])) as Record<string, number>[];
    // within 1e-4 of each value: the standard's filters keep some state in single precision
    for (const key of Object.keys(ref))
      expect({ key, off: Math.abs(ours[key] - ref[key]) <= 1e-4 * Math.abs(ref[key]) + 1e-7 }).toEqual({
        key,
        off: true,
      });
    expect(ours.bassPunch).toBeGreaterThan(0.01); // the segments do differ

    const kick = (t: number) => {
      const dt = t % (60 / 128);
      return 0.8 * Math.exp(-dt / 0.15) * Math.sin(2 * Math.PI * (50 * dt + 2.75 * (1 - Math.exp(-dt / 0.025))));
    };
    const cases: [string, Buffer, number][] = [
      ['kick 128', wav(24, kick, 44100), 128],
      ['silence', wav(24, () => 0), 120],
      ['1.5 s', wav(1.5, kick), 120],
    ];
    for (const [name, bytes, bpm] of cases) {
      const got = await page.evaluate(`(async (b64) => {
        const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
        return (await (${EXTRACT})(URL.createObjectURL(new Blob([bytes], { type: 'audio/wav' })))).bpm;
      })(${JSON.stringify(bytes.toString('base64'))})`);
      expect({ name, bpm: got }).toEqual({ name, bpm });
    }
  });

  const SERVICE: {
    name: string;
    answer: (r: import('playwright-core').Route) => Promise<void> | void;
    badge: string;
  }[] = [
    {
      name: 'a 2xx suggestion',
      answer: (r) =>
        r.fulfill({
          status: 200,
          contentType: 'application/json',
          body: JSON.stringify({
            preset: 'cyber-tunnel',
            params: { intensity: 0.9, colorMode: 'fire' },
            reasoning: 'Pelo serviço.',
            source: 'ai',
          }),
        }),
      badge: 'IA',
    },
    { name: 'HTTP 500', answer: (r) => r.fulfill({ status: 500, body: 'falhou' }), badge: 'Heurístico' },
    {
      name: 'an unknown effect',
      answer: (r) =>
        r.fulfill({
          status: 200,
          contentType: 'application/json',
          body: JSON.stringify({ preset: 'nao-existe', params: {}, source: 'ai' }),
        }),
      badge: 'Heurístico',
    },
    {
      name: 'a non-numeric parameter',
      answer: (r) =>
        r.fulfill({
          status: 200,
          contentType: 'application/json',
          body: JSON.stringify({ preset: 'waves', params: { speed: 'rápido' }, source: 'ai' }),
        }),
      badge: 'Heurístico',
    },
    {
      name: 'an answer that is not an object',
      answer: (r) => r.fulfill({ status: 200, contentType: 'application/json', body: '[1,2]' }),
      badge: 'Heurístico',
    },
  ];

  it.each(SERVICE)('the service gives $name: badge "$badge"', async ({ answer, badge }) => {
    service = answer;
    posted.length = 0;
    await analyse();
    expect(await page.locator('.audio-sugestao .audio-selo').innerText()).toBe(badge);
    expect(posted).toHaveLength(1);
    expect(posted[0].type).toBe('application/json');
    const features = (posted[0].body as { features: Record<string, number> }).features;
    expect(Object.keys(features).sort()).toEqual([
      'avgBass',
      'avgMid',
      'avgTreble',
      'bassPunch',
      'bpm',
      'brightness',
      'density',
      'duration',
      'energy',
      'evolution',
    ]);
    const result = await field<{ preset: string; source: string; params: Record<string, unknown> }>(page, 'aiResult');
    if (badge === 'IA') {
      expect(await page.locator('.audio-sugestao-efeito').innerText()).toBe('Cyber Túnel');
      await page.getByRole('button', { name: 'Aplicar' }).click();
      const p = await field<Record<string, unknown>>(page, 'params');
      expect([await field(page, 'preset'), p.intensity, p.colorMode]).toEqual(['cyber-tunnel', 0.9, 'fire']);
    } else {
      const { heuristicAnalysis } = await import('../../visual/live/heuristic');
      expect(result).toEqual(heuristicAnalysis(features as never));
    }
  });

  it('a service that never answers is given up at 8 s and the heuristic answers', async () => {
    service = () => {}; // the request hangs
    await page.evaluate(() => ((window as any).heldTimers.length = 0));
    await page.getByRole('button', { name: 'Analisar com IA' }).click();
    await page.waitForFunction(() => (window as any).heldTimers.length > 0, null, { polling: 50 });
    expect(await page.getByRole('button', { name: 'Analisando faixa…' }).isDisabled()).toBe(true);
    await page.evaluate(() => (window as any).heldTimers.forEach((f: () => void) => f()));
    await page.waitForFunction(() => !(window as any).__prismotron.getState().aiAnalyzing, null, { polling: 50 });
    expect(await page.locator('.audio-sugestao .audio-selo').innerText()).toBe('Heurístico');
  });

  it('random bytes: "Não consegui ler a faixa." beside the previous suggestion', async () => {
    const before = await field(page, 'aiResult');
    let x = 12345;
    const junk = Buffer.from(Array.from({ length: 40_000 }, () => ((x = (x * 1103515245 + 12345) >>> 0) >>> 16) & 255));
    await importTrack(page, 'lixo.mp3', junk);
    await analyse();
    expect(await page.locator('.audio-erro-analise').innerText()).toBe('Não consegui ler a faixa.');
    expect(await field(page, 'aiResult')).toEqual(before);
    expect(await page.locator('.audio-sugestao .audio-selo').innerText()).toBe('Heurístico');
  });
});
