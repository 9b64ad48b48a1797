#!/usr/bin/env bash
# Installs what is missing, builds, starts private displays and sound servers, and runs every
# test: the type check, then side by side the native tests (ctest), the sanitizer group (the
# native tests built again with AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz
# targets, and the stage server's end-to-end files against the sanitizer build of the program),
# the linters (clang-format, clang-tidy, ESLint, Prettier), and the page and end-to-end tests
# (vitest, split into shards, each with its own display and sound server). Ends with one line
# adding everything up.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

shards=${PRISMOTRON_TEST_SHARDS:-2}
results=$(mktemp -d)
status=0
npm run --silent typecheck || { echo "type check failed"; status=1; }

# Each group sources its own test environment in a subshell, so nothing is shared between them.
( source scripts/test-env.sh; cd build && ctest --output-on-failure --timeout 600 -LE fuzz ) \
  > "$results/ctest.txt" 2>&1 &
pids=($!)
# The sanitizer group; its build yields the CPU to the test groups as lint does. Every sanitizer
# report goes to a file of its own (reports at a program's exit included, also from programs a
# test starts), and any report fails the group.
( nice -n 10 scripts/build-sanitizers.sh > "$results/san-build.txt" 2>&1 \
    || { tail -60 "$results/san-build.txt"; echo "sanitizer build failed"; exit 1; }
  source scripts/test-env.sh
  export ASAN_OPTIONS="log_path=$results/san-report:detect_stack_use_after_return=1"
  export UBSAN_OPTIONS="log_path=$results/san-report:print_stacktrace=1:halt_on_error=1"
  san=0
  echo "== native tests (build-san)"
  (cd build-san && ctest --output-on-failure --timeout 600 -LE fuzz -E pacote_debian) || san=1
  echo "== fuzz targets"
  (cd build && ctest --output-on-failure --timeout 600 -L fuzz) || san=1
  echo "== stage server end to end (build-san/shell/prismotron)"
  PRISMOTRON_BIN=build-san/shell/prismotron npx vitest run tests/e2e/palco-servidor.test.ts \
    tests/e2e/palco-hostil.test.ts --reporter=default --reporter=json \
    --outputFile.json="$results/vitest-san.json" || san=1
  reports=("$results"/san-report.*)
  [ -e "${reports[0]}" ] || reports=()
  echo "sanitizer reports: ${#reports[@]}"
  if [ ${#reports[@]} -gt 0 ]; then cat "${reports[@]}"; san=1; fi
  exit $san ) > "$results/san.txt" 2>&1 &
pids+=($!)
# layout and lint, clang-tidy included: any finding fails the run. Plain CPU work that yields to
# the test groups (nice), which start programs and wait on them.
nice -n 10 scripts/lint.sh > "$results/lint.txt" 2>&1 &
pids+=($!)
for i in $(seq 1 "$shards"); do
  ( source scripts/test-env.sh
    npx vitest run --shard="$i/$shards" --reporter=default --reporter=json \
      --outputFile.json="$results/vitest-$i.json" ) > "$results/vitest-$i.txt" 2>&1 &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
cat "$results/ctest.txt" "$results/san.txt" "$results/lint.txt"
for i in $(seq 1 "$shards"); do cat "$results/vitest-$i.txt"; done

node -e '
  const fs = require("fs");
  const [ctestFile, sanFile, ...vitestFiles] = process.argv.slice(1);
  let passed = 0, failed = 0;
  // the plain ctest run, then the sanitizer group: its two ctest runs and its reports (a report
  // outside any test, such as a leak found as a program ends, counts as one failure)
  const runs = (f, n) => {
    const all = [...fs.readFileSync(f, "utf8").matchAll(/(\d+) tests failed out of (\d+)/g)];
    for (const c of all) { failed += +c[1]; passed += c[2] - c[1]; }
    if (all.length < n) failed += 1;
  };
  runs(ctestFile, 1);
  runs(sanFile, 2);
  const r = fs.readFileSync(sanFile, "utf8").match(/sanitizer reports: (\d+)/);
  failed += r ? +r[1] : 0;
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
' "$results/ctest.txt" "$results/san.txt" "$results/vitest-san.json" \
  $(for i in $(seq 1 "$shards"); do echo "$results/vitest-$i.json"; done)
rm -rf "$results"
exit $status
