// One render harness for a whole test file: a dev server, Chromium and the harness page,
// opened before the file's tests and closed after them.
import type { Browser } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';
import { launchChromium, startSite, type Site } from '../../../tests/support/browser';
import { VisualHarness } from './render-client';

export function harnessForFile(ready: (vh: VisualHarness) => void): void {
  let site: Site | undefined;
  let browser: Browser | undefined;
  beforeAll(async () => {
    site = await startSite();
    browser = await launchChromium();
    ready(await VisualHarness.open(browser, site));
  });
  afterAll(async () => {
    await browser?.close();
    await site?.close();
  });
}
