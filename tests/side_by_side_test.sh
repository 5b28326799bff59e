#!/usr/bin/env bash
# Two runs of the probe suites at once, from one build tree, as a developer
# runs the tests while a benchmark or another clone's tests run: each test
# writes into a folder of its own, so both runs pass.
#   tests/side_by_side_test.sh <build directory>
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
run() {  # which
    ctest --test-dir "$build" -R '^probe(_formats)?\.' -j2 --output-log "$scratch/$1.log" >/dev/null 2>&1
}
run one & first=$!
run two & second=$!
status=0
wait "$first" || { echo "side by side: the first run failed"; grep -E 'Failed|\*\*\*' "$scratch/one.log" | head -n 20; status=1; }
wait "$second" || { echo "side by side: the second run failed"; grep -E 'Failed|\*\*\*' "$scratch/two.log" | head -n 20; status=1; }
[ "$status" = 0 ] && echo "side by side: both runs of the probe suites passed"
exit "$status"
