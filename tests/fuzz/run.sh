#!/usr/bin/env bash
# Runs the fuzzing harness: first every kept input once (the starting corpus
# and the regression cases, each a crash once found), then a session of the
# given number of seconds on a working copy of the corpus.
set -euo pipefail
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
fuzzer=$root/build/fuzz/fuzz_uyvy2ppm
work=$root/build/fuzz/session
mkdir -p "$work/corpus" "$work/artifacts"

echo "fuzz: every kept input once"
"$fuzzer" -runs=0 "$here/corpus" "$here/regressions" 2>&1 | tail -n 3

echo "fuzz: ${seconds} s session"
cp -n "$here"/corpus/* "$work/corpus/" 2>/dev/null || true
"$fuzzer" "$work/corpus" "$here/corpus" -dict="$here/uyvy2ppm.dict" -max_total_time="$seconds" \
    -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" 2>&1 | grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb|Done|INFO: .* corpus: files|==[0-9]+==ERROR|broken promise|SUMMARY)' || true
# A crash leaves its input among the artifacts, and the fuzzer's status says it.
if ls "$work"/artifacts/* >/dev/null 2>&1; then
    echo "fuzz: the harness found a failure; inputs in $work/artifacts (add them to tests/fuzz/regressions)" >&2
    exit 1
fi
echo "fuzz: no failure"
