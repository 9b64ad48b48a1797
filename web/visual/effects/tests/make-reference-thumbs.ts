// Writes fixtures/reference-thumbs.json: thumbnails of the effects at the cases of
// picture-cases.ts, rendered by the shaders as they stand. Run it only when a picture is meant
// to change; picture-match.test.ts holds the effects to these thumbnails.
//   npx vite-node web/visual/effects/tests/make-reference-thumbs.ts
// With --large it writes only fixtures/reference-thumbs-large.json, the LARGE set.
import { writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { launchChromium, startSite } from '../../../../tests/support/browser';
import { VisualHarness } from '../../tests/render-client';
import { LARGE, PICTURE_CASES, PICTURE_EFFECTS, RENDER_H, RENDER_W, thumbnail } from './picture-cases';

async function main() {
  const site = await startSite();
  const browser = await launchChromium();
  try {
    const vh = await VisualHarness.open(browser, site);
    const large = process.argv.includes('--large');
    const [effects, w, h, block] = large
      ? [LARGE.effects, LARGE.w, LARGE.h, LARGE.block]
      : [PICTURE_EFFECTS, RENDER_W, RENDER_H, undefined];
    const out: Record<string, Record<string, string>> = {};
    for (const id of effects) {
      out[id] = {};
      for (const [name, u] of Object.entries(PICTURE_CASES))
        out[id][name] = Buffer.from(thumbnail(await vh.renderEffect(id, w, h, u), block)).toString('base64');
    }
    const file = large ? 'fixtures/reference-thumbs-large.json' : 'fixtures/reference-thumbs.json';
    writeFileSync(resolve(__dirname, file), JSON.stringify(out, null, 2) + '\n');
  } finally {
    await browser.close();
    await site.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
