// Entry for CTest: runs the browser tests. When the build, the test host or
// Chromium is missing it fails with the reason (or skips, see below).
//
//   node tests/browser/run.js              all files, one after another
//   node --test tests/browser/NAME.test.js  one file
//
// TAMOLU_TEST_HOST, TAMOLU_FRONTEND_BUILD, TAMOLU_SCREENSHOTS and
// TAMOLU_CHROMIUM override the default paths (see harness.js).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { missingPrerequisite } from './harness.js';

// A missing prerequisite fails: CI installs and builds everything, and must
// never pass with less tested. TAMOLU_TESTS_SKIP_MISSING_TOOLS=1 skips instead.
const problem = missingPrerequisite();
if (problem) {
  if (process.env.TAMOLU_TESTS_SKIP_MISSING_TOOLS === '1') {
    console.log(`SKIPPED: ${problem}`);
    process.exit(77);
  }
  console.log(`FAIL ${problem} (TAMOLU_TESTS_SKIP_MISSING_TOOLS=1 skips instead)`);
  process.exit(1);
}
const here = path.dirname(fileURLToPath(import.meta.url));
const files = fs
  .readdirSync(here)
  .filter((f) => f.endsWith('.test.js'))
  .map((f) => path.join(here, f));
const run = spawnSync(process.execPath, ['--test', '--test-concurrency=1', ...files], { stdio: 'inherit' });
process.exit(run.status ?? 1);
