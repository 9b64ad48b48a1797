#!/usr/bin/env bash
# Installs what is missing, builds, starts private displays and sound servers, and runs every
# test: the type check, the linters, the native tests (ctest), then the page and end-to-end
# tests (vitest, split into shards that run side by side, each with its own display and sound
# server). Ends with one line adding everything up.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

shards=${PRISMOTRON_TEST_SHARDS:-2}
results=$(mktemp -d)
status=0
npm run --silent typecheck || { echo "type check failed"; status=1; }

# Each group sources its own test environment in a subshell, so nothing is shared between them.
( source scripts/test-env.sh; cd build && ctest --output-on-failure --timeout 600 ) \
  > "$results/ctest.txt" 2>&1 &
pids=($!)
# layout and lint: any finding fails the run (clang-tidy joins once the tree is clean under it)
scripts/lint.sh clang-format eslint prettier > "$results/lint.txt" 2>&1 &
pids+=($!)
for i in $(seq 1 "$shards"); do
  ( source scripts/test-env.sh
    npx vitest run --shard="$i/$shards" --reporter=default --reporter=json \
      --outputFile.json="$results/vitest-$i.json" ) > "$results/vitest-$i.txt" 2>&1 &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
cat "$results/ctest.txt" "$results/lint.txt"
for i in $(seq 1 "$shards"); do cat "$results/vitest-$i.txt"; done

node -e '
  const fs = require("fs");
  const [ctestFile, ...vitestFiles] = process.argv.slice(1);
  let passed = 0, failed = 0;
  const c = fs.readFileSync(ctestFile, "utf8").match(/(\d+) tests failed out of (\d+)/);
  if (c) { failed += +c[1]; passed += c[2] - c[1]; } else { failed += 1; }
  for (const f of vitestFiles) {
    try {
      const v = JSON.parse(fs.readFileSync(f, "utf8"));
      passed += v.numPassedTests; failed += v.numFailedTests;
      // a file that fails outside its tests (set-up, import) counts as one failure
      for (const r of v.testResults)
        if (r.status === "failed" && !r.assertionResults.some((a) => a.status === "failed")) failed += 1;
    } catch { failed += 1; }
  }
  console.log(`${passed} passed, ${failed} failed`);
' "$results/ctest.txt" $(for i in $(seq 1 "$shards"); do echo "$results/vitest-$i.json"; done)
rm -rf "$results"
exit $status
