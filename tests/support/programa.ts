// Drives the real program: starts build/shell/prismotron on the test display with a fresh
// HOME and the web engine's remote debugging, keeps its output lines, and talks to its pages
// over the DevTools protocol.
import { spawn, execFile, type ChildProcess } from 'node:child_process';
import { mkdtempSync, mkdirSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import WebSocket from 'ws';
import { StepFailed } from './helper';

export { StepFailed } from './helper';

export const PROGRAM = resolve(process.env.PRISMOTRON_BIN ?? resolve(__dirname, '../../build/shell/prismotron'));

export async function freePort(): Promise<number> {
  return new Promise((ok, fail) => {
    const s = createServer();
    s.once('error', fail);
    s.listen(0, '127.0.0.1', () => {
      const port = (s.address() as { port: number }).port;
      s.close(() => ok(port));
    });
  });
}

export async function waitFor<T>(
  probe: () => Promise<T | undefined> | T | undefined,
  timeoutMs: number,
  what: string,
): Promise<T> {
  const end = Date.now() + timeoutMs;
  for (;;) {
    try {
      const v = await probe();
      if (v !== undefined && v !== null && (v as unknown) !== false) return v;
    } catch (error) {
      if (error instanceof StepFailed) throw error;
      // not ready yet
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

interface TargetInfo {
  id: string;
  type: string;
  title: string;
  url: string;
  webSocketDebuggerUrl: string;
}

// One page over the DevTools protocol.
export class CdpPage {
  private nextId = 1;
  private waiting = new Map<number, { ok: (v: any) => void; fail: (e: Error) => void }>();
  readonly console: { type: string; text: string }[] = [];

  private constructor(
    private ws: WebSocket,
    readonly url: string,
  ) {
    ws.on('message', (data) => {
      const msg = JSON.parse(String(data));
      if (msg.id !== undefined) {
        const w = this.waiting.get(msg.id);
        this.waiting.delete(msg.id);
        if (!w) return;
        if (msg.error) w.fail(new Error(msg.error.message));
        else w.ok(msg.result);
      } else if (msg.method === 'Runtime.consoleAPICalled') {
        const text = msg.params.args.map((a: any) => a.value ?? a.description ?? '').join(' ');
        this.console.push({ type: msg.params.type, text });
      }
    });
  }

  static async connect(target: TargetInfo): Promise<CdpPage> {
    const ws = new WebSocket(target.webSocketDebuggerUrl, { perMessageDeflate: false });
    await new Promise<void>((ok, fail) => {
      ws.once('open', () => ok());
      ws.once('error', fail);
    });
    const page = new CdpPage(ws, target.url);
    await page.send('Runtime.enable');
    return page;
  }

  send(method: string, params: Record<string, unknown> = {}): Promise<any> {
    const id = this.nextId++;
    return new Promise((ok, fail) => {
      this.waiting.set(id, { ok, fail });
      this.ws.send(JSON.stringify({ id, method, params }));
    });
  }

  // Runs fn(arg) in the page (awaiting a promise) and hands back its JSON value.
  async evaluate<T, A = undefined>(fn: ((arg: A) => T | Promise<T>) | string, arg?: A): Promise<T> {
    const expression = typeof fn === 'string' ? fn : `(${fn.toString()})(${JSON.stringify(arg ?? null)})`;
    const r = await this.send('Runtime.evaluate', {
      expression,
      awaitPromise: true,
      returnByValue: true,
      userGesture: true,
    });
    if (r.exceptionDetails) {
      const d = r.exceptionDetails;
      throw new Error(d.exception?.description ?? d.exception?.value ?? d.text);
    }
    return r.result.value as T;
  }

  async screenshot(): Promise<Buffer> {
    const r = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(r.data, 'base64');
  }

  close(): void {
    this.ws.close();
  }
}

export interface StartOptions {
  args?: string[];
  env?: Record<string, string>;
  home?: string; // a fresh one by default, with an empty Downloads folder
  // The web engine says it is driven by automation (navigator.webdriver), as a test browser
  // does: the desk then skips its first-visit tour. Off for tests of that first visit.
  automation?: boolean;
}

export class Program {
  readonly stdout: string[] = [];
  readonly stderr: string[] = [];
  private exited: Promise<number | null>;
  private endedHow: string | null = null;
  private pages: CdpPage[] = [];

  private constructor(
    private child: ChildProcess,
    readonly home: string,
    readonly debugPort: number,
  ) {
    const collect = (stream: NodeJS.ReadableStream | null, into: string[]) => {
      let rest = '';
      stream?.on('data', (chunk) => {
        const text = rest + String(chunk);
        const lines = text.split('\n');
        rest = lines.pop() ?? '';
        into.push(...lines);
      });
    };
    collect(child.stdout, this.stdout);
    collect(child.stderr, this.stderr);
    this.exited = new Promise((ok) =>
      child.once('exit', (code, signal) => {
        this.endedHow = signal ? `signal ${signal}` : `status ${code}`;
        ok(code);
      }),
    );
  }

  /** Throws, saying how it ended and its last lines, once the program is gone. */
  alive(step: string): void {
    if (this.endedHow === null) return;
    const last = this.stderr.slice(-8).join('\n');
    throw new StepFailed(`the program ended (${this.endedHow}) before ${step}${last ? `; its last lines:\n${last}` : ''}`);
  }

  static async start(options: StartOptions = {}): Promise<Program> {
    if (!process.env.DISPLAY) throw new Error('no DISPLAY: run inside scripts/test-env.sh');
    const home = options.home ?? mkdtempSync(join(tmpdir(), 'prismotron-home-'));
    mkdirSync(join(home, 'Downloads'), { recursive: true });
    const port = await freePort();
    const flags = [
      options.env?.QTWEBENGINE_CHROMIUM_FLAGS ?? process.env.QTWEBENGINE_CHROMIUM_FLAGS ?? '',
      options.automation === false ? '' : '--enable-automation',
    ]
      .filter(Boolean)
      .join(' ');
    const child = spawn(PROGRAM, options.args ?? [], {
      env: {
        ...process.env,
        HOME: home,
        XDG_CONFIG_HOME: join(home, '.config'),
        XDG_DATA_HOME: join(home, '.local/share'),
        XDG_CACHE_HOME: join(home, '.cache'),
        QTWEBENGINE_DISABLE_SANDBOX: '1',
        QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
        ...options.env,
        QTWEBENGINE_CHROMIUM_FLAGS: flags,
      },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    return new Program(child, home, port);
  }

  async targets(): Promise<TargetInfo[]> {
    const r = await fetch(`http://127.0.0.1:${this.debugPort}/json/list`);
    return ((await r.json()) as TargetInfo[]).filter((t) => t.type === 'page');
  }

  // Waits for a page whose address ends with `suffix` and for its document to be loaded.
  async page(suffix: string, timeoutMs = 30_000): Promise<CdpPage> {
    const target = await waitFor(
      async () => (this.alive(`page ${suffix}`), (await this.targets()).find((t) => t.url.endsWith(suffix))),
      timeoutMs,
      `page ${suffix}`,
    );
    const page = await CdpPage.connect(target);
    this.pages.push(page);
    await waitFor(() => page.evaluate(() => document.readyState === 'complete'), timeoutMs, `${suffix} to load`);
    // Every page of the program has the bridge from its document's creation; once in a fresh-clone
    // run a page read complete still had none (a document replaced while it was looked at), so the
    // reading is repeated until the document in view has it.
    await waitFor(
      () => page.evaluate(() => typeof (window as any).__PRISMOTRON__ === 'object'),
      timeoutMs,
      `${suffix}'s bridge`,
    );
    return page;
  }

  async waitForLine(stream: 'stdout' | 'stderr', pattern: RegExp, timeoutMs = 20_000): Promise<string> {
    return waitFor(
      () => {
        const line = this[stream].find((l) => pattern.test(l));
        if (line === undefined) this.alive(`${stream} line ${pattern}`);
        return line;
      },
      timeoutMs,
      `${stream} line ${pattern}`,
    );
  }

  /** The exit code once the program ends by itself within `timeoutMs`; throws otherwise. */
  async ended(timeoutMs: number): Promise<number | null> {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const late = new Promise<never>((_, fail) => {
      timer = setTimeout(() => fail(new Error(`the program still runs after ${timeoutMs} ms`)), timeoutMs);
    });
    try {
      return await Promise.race([this.exited, late]);
    } finally {
      clearTimeout(timer);
    }
  }

  async close(): Promise<number | null> {
    for (const p of this.pages) p.close();
    if (this.child.exitCode === null) this.child.kill('SIGTERM');
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    const code = await this.exited;
    clearTimeout(timer);
    return code;
  }
}

export interface X11Window {
  id: string;
  name: string;
  width: number;
  height: number;
}

const run = promisify(execFile);

/** Throws at once when the test display has no window manager: no window test can pass then. */
export async function windowManagerAlive(step: string): Promise<void> {
  try {
    await run('wmctrl', ['-m']);
  } catch (error) {
    const said = (error as { stderr?: string }).stderr?.trim() || String(error);
    throw new StepFailed(`no window manager on ${process.env.DISPLAY} before ${step} (wmctrl -m: ${said})`);
  }
}

// Top-level client windows on the test display, as the window manager lists them.
export async function x11Windows(): Promise<X11Window[]> {
  let stdout: string;
  try {
    ({ stdout } = await run('wmctrl', ['-lG']));
  } catch (error) {
    await windowManagerAlive('listing the windows');
    throw error;
  }
  const out: X11Window[] = [];
  for (const line of stdout.split('\n')) {
    const m = line.match(/^(0x[0-9a-f]+)\s+-?\d+\s+-?\d+\s+-?\d+\s+(\d+)\s+(\d+)\s+\S+\s(.*)$/);
    if (m) out.push({ id: m[1], name: m[4], width: Number(m[2]), height: Number(m[3]) });
  }
  return out;
}

// True when the window asks the window manager for no decorations (Motif hints).
export async function x11Frameless(id: string): Promise<boolean> {
  const { stdout } = await run('xprop', ['-id', id, '_MOTIF_WM_HINTS']);
  const values = stdout
    .split('=')[1]
    ?.split(',')
    .map((s) => Number(s.trim()));
  // flags bit 1 = decorations field present; decorations 0 = none
  return !!values && (values[0] & 2) !== 0 && values[2] === 0;
}
