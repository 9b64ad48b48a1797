// A WebKitGTK browser driven over plain W3C WebDriver (WebKitWebDriver under the test display):
// the engine closest to the phones' Safari that runs here.
import { spawn, type ChildProcess } from 'node:child_process';
import { freePort, waitFor } from './programa';

const ELEMENTO = 'element-6066-11e4-a52e-4f735466cecf';

export class WebKit {
  private constructor(
    private driver: ChildProcess,
    private base: string,
    private sessao: string,
  ) {}

  static async abrir(): Promise<WebKit> {
    const port = await freePort();
    const driver = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: 'ignore' });
    const base = `http://127.0.0.1:${port}`;
    await waitFor(async () => (await fetch(`${base}/status`)).ok || undefined, 15_000, 'WebKitWebDriver');
    const r = await fetch(`${base}/session`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({
        capabilities: {
          alwaysMatch: { acceptInsecureCerts: true, 'webkitgtk:browserOptions': { args: ['--automation'] } },
        },
      }),
    });
    const v = ((await r.json()) as any).value;
    if (!v?.sessionId) {
      driver.kill();
      throw new Error(`no WebKit session: ${JSON.stringify(v)}`);
    }
    return new WebKit(driver, base, v.sessionId);
  }

  async comando(metodo: string, caminho: string, corpo?: unknown): Promise<any> {
    const r = await fetch(`${this.base}/session/${this.sessao}${caminho}`, {
      method: metodo,
      headers: { 'content-type': 'application/json' },
      body: corpo === undefined ? undefined : JSON.stringify(corpo),
    });
    const v = ((await r.json()) as any).value;
    if (!r.ok) throw new Error(`${caminho}: ${v?.error} ${v?.message}`);
    return v;
  }

  ir(url: string): Promise<void> {
    return this.comando('POST', '/url', { url });
  }

  /** Runs a function body in the page (`arguments` holds args) and returns its value. */
  executar<T>(corpo: string, ...args: unknown[]): Promise<T> {
    return this.comando('POST', '/execute/sync', { script: corpo, args });
  }

  async elemento(css: string): Promise<string> {
    const v = await this.comando('POST', '/element', { using: 'css selector', value: css });
    return v[ELEMENTO];
  }

  /** A mouse press at an offset from the element's centre. */
  async tocar(elemento: string, x = 0, y = 0): Promise<void> {
    await this.comando('POST', '/actions', {
      actions: [
        {
          type: 'pointer',
          id: 'dedo',
          parameters: { pointerType: 'mouse' },
          actions: [
            { type: 'pointerMove', origin: { [ELEMENTO]: elemento }, x, y },
            { type: 'pointerDown', button: 0 },
            { type: 'pointerUp', button: 0 },
          ],
        },
      ],
    });
    await this.comando('DELETE', '/actions');
  }

  async foto(): Promise<Buffer> {
    return Buffer.from(await this.comando('GET', '/screenshot'), 'base64');
  }

  async fechar(): Promise<void> {
    try {
      await fetch(`${this.base}/session/${this.sessao}`, { method: 'DELETE' });
    } finally {
      this.driver.kill();
    }
  }
}
