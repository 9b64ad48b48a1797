#!/usr/bin/env bash
# Installs what is missing, builds, starts private displays and sound servers, and runs every
# test: the type check; side by side the layout linters, the native tests (ctest) and the page
# and end-to-end tests (vitest, split into shards, each with its own display and sound server);
# then, once those are done, the sanitizer group (the native tests built again with
# AddressSanitizer and UndefinedBehaviorSanitizer, and the stage server's end-to-end files
# against the sanitizer build of the program) and clang-tidy. Those two come last because they
# are plain CPU work: beside the end-to-end files, which wait on real programs and real time,
# they starve them on a two-core machine. Ends with the failures by name and one line adding
# everything up.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/node-env.sh
scripts/install-deps.sh
scripts/build.sh

shards=${PRISMOTRON_TEST_SHARDS:-2}
results=$(mktemp -d)
status=0
exits=() # "group=code" for every group that exits non-zero, named again at the end
npm run --silent typecheck || { echo "type check failed"; status=1; exits+=("typecheck=1"); }

# Each group sources its own test environment in a subshell, so nothing is shared between them.
( source scripts/test-env.sh; cd build && ctest --output-on-failure --timeout 600 ) \
  > "$results/ctest.txt" 2>&1 &
pids=($!)
groups=(ctest)
# layout and lint: any finding fails the run (clang-tidy runs at the end)
scripts/lint.sh clang-format eslint prettier > "$results/lint.txt" 2>&1 &
pids+=($!)
groups+=(lint)
for i in $(seq 1 "$shards"); do
  ( source scripts/test-env.sh
    npx vitest run --shard="$i/$shards" --reporter=default --reporter=json \
      --outputFile.json="$results/vitest-$i.json" ) > "$results/vitest-$i.txt" 2>&1 &
  pids+=($!)
  groups+=("vitest-$i")
done
for k in "${!pids[@]}"; do
  wait "${pids[$k]}" || { code=$?; status=1; exits+=("${groups[$k]}=$code"); }
done
cat "$results/ctest.txt" "$results/lint.txt"
for i in $(seq 1 "$shards"); do cat "$results/vitest-$i.txt"; done

# The sanitizer group. Every sanitizer report goes to a file of its own (reports at a program's
# exit included, also from programs a test starts), and any report fails the group.
( scripts/build-sanitizers.sh > "$results/san-build.txt" 2>&1 \
    || { tail -60 "$results/san-build.txt"; echo "sanitizer build failed"; exit 1; }
  source scripts/test-env.sh
  export ASAN_OPTIONS="log_path=$results/san-report:detect_stack_use_after_return=1"
  export UBSAN_OPTIONS="log_path=$results/san-report:print_stacktrace=1:halt_on_error=1"
  san=0
  echo "== native tests (build-san)"
  (cd build-san && ctest --output-on-failure --timeout 600 -LE fuzz -E 'pacote_debian|clean_root') || san=1
  echo "== stage server end to end (build-san/shell/prismotron)"
  PRISMOTRON_BIN=build-san/shell/prismotron npx vitest run tests/e2e/palco-servidor.test.ts \
    tests/e2e/palco-hostil.test.ts --reporter=default --reporter=json \
    --outputFile.json="$results/vitest-san.json" || san=1
  reports=("$results"/san-report.*)
  [ -e "${reports[0]}" ] || reports=()
  echo "sanitizer reports: ${#reports[@]}"
  if [ ${#reports[@]} -gt 0 ]; then cat "${reports[@]}"; san=1; fi
  exit $san ) > "$results/san.txt" 2>&1 || { status=1; exits+=("san=1"); }
cat "$results/san.txt"
scripts/lint.sh clang-tidy > "$results/tidy.txt" 2>&1 || { status=1; exits+=("tidy=1"); }
cat "$results/tidy.txt"

GROUP_EXITS="${exits[*]}" RESULTS="$results" node -e '
  const fs = require("fs"), path = require("path");
  const [ctestFile, sanFile, tidyFile, ...vitestFiles] = process.argv.slice(1);
  let passed = 0, failed = 0;
  const names = []; // every failure by name, so the last lines of a long log say what broke
  // ctest runs: the plain one, then the one on the sanitizer build
  const ctestRuns = (file, label) => {
    const text = fs.readFileSync(file, "utf8");
    const c = text.match(/(\d+) tests failed out of (\d+)/);
    if (c) { failed += +c[1]; passed += c[2] - c[1]; } else { failed += 1; names.push(`${label}: no summary`); }
    for (const m of text.matchAll(/^\s*\d+ - (\S+) \(([^)]*)\)/gm)) names.push(`${label}: ${m[1]} (${m[2]})`);
    return text;
  };
  ctestRuns(ctestFile, "ctest");
  const san = ctestRuns(sanFile, "ctest build-san");
  // a sanitizer report outside any test (a leak found as a program ends) counts as one failure
  const reports = +(san.match(/sanitizer reports: (\d+)/) || [0, 0])[1];
  if (reports) { failed += reports; names.push(`sanitizer: ${reports} report(s), printed above`); }
  const tidy = fs.readFileSync(tidyFile, "utf8");
  if (!/^lint: clean/m.test(tidy)) { failed += 1; names.push("clang-tidy: findings, printed above"); }
  for (const f of vitestFiles) {
    try {
      const v = JSON.parse(fs.readFileSync(f, "utf8"));
      passed += v.numPassedTests; failed += v.numFailedTests;
      for (const r of v.testResults) {
        const file = path.relative(process.cwd(), r.name);
        const bad = r.assertionResults.filter((a) => a.status === "failed");
        for (const a of bad) names.push(`${file} > ${a.fullName}`);
        // a file that fails outside its tests (set-up, import) counts as one failure
        if (r.status === "failed" && bad.length === 0) { failed += 1; names.push(`${file} (outside its tests)`); }
      }
    } catch { failed += 1; names.push(`${f}: no report`); }
  }
  // a group that exits non-zero with every test passed (an unhandled error after the tests, a
  // runner that stopped): named with what its log says about errors, so the tail shows it
  const exited = (process.env.GROUP_EXITS || "").split(" ").filter(Boolean);
  if (failed === 0) failed = exited.length;
  for (const e of exited) {
    const [group, code] = e.split("=");
    names.push(`group ${group} exited ${code}`);
    const log = path.join(process.env.RESULTS, `${group}.txt`);
    if (!fs.existsSync(log)) continue;
    const lines = fs.readFileSync(log, "utf8").split("\n");
    const at = lines.findIndex((l) => /Unhandled|Error|error|failed|\[warn\]/.test(l));
    const shown = at >= 0 ? lines.slice(at, at + 20) : lines.slice(-20);
    for (const l of shown) console.log(`  ${group}| ${l}`);
  }
  for (const n of names) console.log(`FAILED ${n}`);
  console.log(`${passed} passed, ${failed} failed`);
' "$results/ctest.txt" "$results/san.txt" "$results/tidy.txt" "$results/vitest-san.json" \
  $(for i in $(seq 1 "$shards"); do echo "$results/vitest-$i.json"; done)
# a program a test started may still be writing its last lines here; leftovers are only /tmp
rm -rf "$results" 2>/dev/null || true
exit $status
