// Picture of the audio panel for the README: the desk in headless Chromium plays a generated
// groove as an imported track; the meters and the spectrum waterfall follow it.
// Usage: npx vite-node tools/audio-panel-docs.ts [out.png]
import { launchChromium, startSite } from '../tests/support/browser';
import { TRACKS, wavBytes } from '../bench/trackanalysis/tracks';

const out = process.argv[2] ?? 'docs/audio-panel.png';

async function main() {
  const site = await startSite();
  const browser = await launchChromium();
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 1500 } });
    await page.goto(site.url + 'app.html', { timeout: 90_000 });
    await page.waitForFunction(() => !!(window as any).__prismotron, null, { polling: 100, timeout: 90_000 });
    await page.evaluate(() => (window as any).__prismotron.getState().setRenderRes('auto'));
    // the preview is not in the picture: its software-rendered frames would only slow the page
    await page.evaluate(`import('/visual/engineHolder.ts').then((m) => m.engineHolder.current?.stop())`);
    const groove = TRACKS.find((t) => t.name === 'bateria-100')!;
    const track = wavBytes(
      groove
        .render(30, 48000)
        .map((v, i) => v + 0.15 * Math.sin((2 * Math.PI * 1200 * i) / 48000) * (Math.floor(i / 12000) % 2)),
      48000,
    );
    await page
      .locator('[data-painel="audio"] input[type=file]')
      .setInputFiles({ name: 'groove-100.wav', mimeType: 'audio/wav', buffer: track });
    await page.waitForFunction(() => (window as any).__prismotron.getState().audioPlaying, null, { polling: 100 });
    await page.getByRole('button', { name: 'Analisar com IA' }).evaluate((b: HTMLButtonElement) => b.click());
    await page.waitForSelector('.audio-sugestao', { timeout: 60_000 });
    await page.waitForTimeout(2500);
    await page.locator('[data-painel="audio"]').screenshot({ path: out });
    console.log(out);
  } finally {
    await browser.close();
    await site.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
