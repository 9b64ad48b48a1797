// Run by clean-root.sh against the program installed in a clean Debian root: the desk page
// loads and its bridge answers a command; the projection window it opens loads with its own.
import { CdpPage, waitFor } from '../support/programa';

const port = Number(process.argv[2]);

async function page(suffix: string): Promise<CdpPage> {
  const target = await waitFor(
    async () => {
      const r = await fetch(`http://127.0.0.1:${port}/json/list`);
      const list = (await r.json()) as { type: string; url: string; webSocketDebuggerUrl: string }[];
      return list.find((t) => t.type === 'page' && t.url.endsWith(suffix));
    },
    60_000,
    `page ${suffix}`,
  );
  const p = await CdpPage.connect(target as any);
  await waitFor(
    () => p.evaluate(() => typeof (window as any).__PRISMOTRON__ === 'object'),
    60_000,
    `${suffix}'s bridge`,
  );
  return p;
}

const desk = await page('/app.html');
const opened = await desk.evaluate(async () => {
  await (window as any).__PRISMOTRON__.core.invoke('abrir_projecao', {});
  return 'ok';
});
console.log(`desk page: bridge answered (abrir_projecao: ${opened})`);
const stage = await page('/stage.html');
console.log('projection window: stage.html loaded with its bridge');
desk.close();
stage.close();
process.exit(0);
