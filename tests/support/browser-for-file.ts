// One dev server and one Chromium for a whole page-test file: opened before the file's tests,
// closed after them. The switches are asked for inside the set-up, so a file can make the
// fixtures they name (a fake microphone's sound, say) first.
import type { Browser } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';
import { launchChromium, startSite, type Site } from './browser';

export function browserForFile(
  ready: (site: Site, browser: Browser) => void | Promise<void>,
  chromiumArgs: () => string[] = () => [],
): void {
  let site: Site | undefined;
  let browser: Browser | undefined;
  beforeAll(async () => {
    const args = chromiumArgs();
    site = await startSite();
    browser = await launchChromium(args);
    await ready(site, browser);
  });
  afterAll(async () => {
    await browser?.close();
    await site?.close();
  });
}
