// Every page and every dialog, light and dark, run through axe-core: no
// serious or critical finding, such as a control a screen reader cannot
// name or text too faint to read.
import { after, afterEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { closeBrowser, startApp } from './harness.js';
import { seedRealisticWeek } from './week-fixture.js';
import { dialogs, open, pages } from './screen-pages.js';

after(closeBrowser);

const here = path.dirname(fileURLToPath(import.meta.url));
const axePath = path.resolve(here, '../../node_modules/axe-core/axe.min.js');
const answered = { donationPopupCompleted: true };
const viewport = { width: 1366, height: 768 };

// The serious and critical findings on what the page shows now, each as
// "rule: the elements it found" for the failure message.
async function seriousFindings(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ path: axePath });
  return page.evaluate(async () => {
    const { violations } = await window.axe.run(document, { resultTypes: ['violations'] });
    return violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
}

describe('axe-core on every page and dialog', () => {
  let app;
  afterEach(() => app.close());

  for (const colorScheme of ['light', 'dark']) {
    it(`finds nothing serious or critical in ${colorScheme} mode`, async () => {
      app = await startApp({ store: answered, colorScheme, viewport });
      const ids = await seedRealisticWeek(app.host);
      const views = [...pages(ids).map(([name, address, ready]) => [name, address, ready, []]), ...dialogs(ids)];
      const found = {};
      for (const [name, address, ready, steps] of views) {
        await open(app, address, ready, steps);
        const findings = await seriousFindings(app.page);
        if (findings.length > 0) found[name] = findings;
      }
      assert.deepEqual(found, {});
    });
  }
});
