// Page tests run the real pages in Debian's Chromium: vite's dev server serves web/ (so no
// test depends on another's build output) and playwright-core drives the browser.
import http from 'node:http';
import { resolve } from 'node:path';
import { chromium, type Browser, type LaunchOptions } from 'playwright-core';
import { createServer, type ViteDevServer } from 'vite';

const root = resolve(__dirname, '../..');

export const CHROMIUM = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';

// The machine has no internet: keep Chromium from reaching for it.
export const QUIET_FLAGS = [
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
  '--autoplay-policy=no-user-gesture-required',
];

export const FAKE_MEDIA_FLAGS = ['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'];

export interface Site {
  url: string; // base address, ends with "/"
  close(): Promise<void>;
}

// The stage server that "/api/remote-state" on the dev server is passed on to: a test page
// reaches the real server from its own origin, as the phone page does from the server itself
// (the server opens nothing to other origins).
let palcoAlvo: number | undefined;
export function passarApiAoPalco(port: number): void {
  palcoAlvo = port;
}

function repassar(req: http.IncomingMessage, res: http.ServerResponse): void {
  const port = palcoAlvo;
  if (!port) {
    res.statusCode = 502;
    res.end();
    return;
  }
  const ida = http.request(
    {
      host: '127.0.0.1',
      port,
      method: req.method,
      path: req.url,
      headers: { ...req.headers, host: `127.0.0.1:${port}` },
    },
    (volta) => {
      res.writeHead(volta.statusCode!, volta.headers);
      volta.pipe(res);
    },
  );
  ida.on('error', () => {
    res.statusCode = 502;
    res.end();
  });
  req.pipe(ida);
}

/** The pages from source; with palcoPort, "/api/remote-state" goes on to that stage server. */
export async function startSite(palcoPort?: number): Promise<Site> {
  if (palcoPort) palcoAlvo = palcoPort;
  const server: ViteDevServer = await createServer({
    configFile: resolve(root, 'vite.config.ts'),
    logLevel: 'error',
    server: { host: '127.0.0.1', port: 0, strictPort: false, hmr: false },
    plugins: [
      {
        name: 'api-do-palco',
        configureServer(s) {
          s.middlewares.use((req, res, next) =>
            req.url?.startsWith('/api/remote-state') ? repassar(req, res) : next(),
          );
        },
      },
    ],
  });
  await server.listen();
  const address = server.httpServer!.address();
  if (!address || typeof address === 'string') throw new Error('vite did not listen');
  return { url: `http://127.0.0.1:${address.port}/`, close: () => server.close() };
}

export async function launchChromium(extraArgs: string[] = [], options: LaunchOptions = {}): Promise<Browser> {
  return chromium.launch({
    executablePath: CHROMIUM,
    args: [...QUIET_FLAGS, ...extraArgs],
    ...options,
  });
}
