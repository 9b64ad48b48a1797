// One render harness for a whole test file: a dev server, Chromium and the harness page,
// opened before the file's tests and closed after them.
import { browserForFile } from '../../../tests/support/browser-for-file';
import { VisualHarness } from './render-client';

export function harnessForFile(ready: (vh: VisualHarness) => void): void {
  browserForFile(async (site, browser) => ready(await VisualHarness.open(browser, site)));
}
