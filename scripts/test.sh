#!/usr/bin/env bash
# Installs what is missing, builds, starts a private display and sound server, and runs every
# test: the type check, the native tests (ctest), then the page and end-to-end tests (vitest). Ends with one
# line adding both up.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
source scripts/test-env.sh

results=$(mktemp -d)
status=0
npm run --silent typecheck || { echo "type check failed"; status=1; }
(cd build && ctest --output-on-failure --timeout 600) | tee "$results/ctest.txt" || status=1
npx vitest run --reporter=default --reporter=json --outputFile.json="$results/vitest.json" || status=1

node -e '
  const fs = require("fs");
  const [ctestFile, vitestFile] = process.argv.slice(1);
  let passed = 0, failed = 0;
  const c = fs.readFileSync(ctestFile, "utf8").match(/(\d+) tests failed out of (\d+)/);
  if (c) { failed += +c[1]; passed += c[2] - c[1]; } else { failed += 1; }
  try {
    const v = JSON.parse(fs.readFileSync(vitestFile, "utf8"));
    passed += v.numPassedTests; failed += v.numFailedTests;
  } catch { failed += 1; }
  console.log(`${passed} passed, ${failed} failed`);
' "$results/ctest.txt" "$results/vitest.json"
rm -rf "$results"
exit $status
