#!/usr/bin/env bash
# Runs the fuzzing harness: first every kept input once (the starting corpus
# and the regression cases, each a failure once found), then a session of the
# given number of seconds on a working copy of the corpus. Fails when the
# harness finds a failure; the input that shows it is left in
# build/fuzz/session/artifacts.
set -euo pipefail
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
fuzzer=$root/build/fuzz/fuzz_uyvy2ppm
work=$root/build/fuzz/session
# Artifacts of an earlier session would be taken for this one's.
rm -rf "$work/artifacts"
mkdir -p "$work/corpus" "$work/artifacts"

# Shows what the harness reported, and ends with the fuzzer's status.
failed() {  # status log
    grep -A 12 'broken promise' "$2" | head -n 30 >&2 || true
    echo "fuzz: the harness found a failure (status $1); inputs in $work/artifacts," \
         "log in $2 (add the input to tests/fuzz/regressions)" >&2
    exit "$1"
}

echo "fuzz: every kept input once"
status=0
"$fuzzer" -runs=0 -artifact_prefix="$work/artifacts/" "$here/corpus" "$here/regressions" >"$work/replay.log" 2>&1 ||
    status=$?
tail -n 2 "$work/replay.log"
[ $status -eq 0 ] || failed $status "$work/replay.log"

echo "fuzz: ${seconds} s session"
cp -n "$here"/corpus/* "$work/corpus/" 2>/dev/null || true
"$fuzzer" "$work/corpus" "$here/corpus" -dict="$here/uyvy2ppm.dict" -max_total_time="$seconds" \
    -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" >"$work/log" 2>&1 || status=$?
grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb|Done|INFO: .* corpus: files|==[0-9]+==ERROR|broken promise|SUMMARY)' \
    "$work/log" || true
[ $status -eq 0 ] || failed $status "$work/log"
echo "fuzz: no failure"

# uyvyprobe's command line: its kept inputs, then a quarter of the session.
probe=$root/build/fuzz/fuzz_uyvyprobe_arguments
mkdir -p "$work/probe_corpus"
cp -n "$here"/probe_corpus/* "$work/probe_corpus/" 2>/dev/null || true
status=0
"$probe" "$work/probe_corpus" "$here/probe_corpus" -dict="$here/probe.dict" -max_total_time=$((seconds / 4 + 1)) \
    -max_len=512 -timeout=10 -print_final_stats=1 -artifact_prefix="$work/artifacts/" >"$work/probe.log" 2>&1 ||
    status=$?
grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|==[0-9]+==ERROR|broken promise|SUMMARY)' "$work/probe.log" || true
[ $status -eq 0 ] || failed $status "$work/probe.log"
echo "fuzz: uyvyprobe's command line, no failure"

# YUV4MPEG2 headers: their kept inputs, then a quarter of the session.
y4m=$root/build/fuzz/fuzz_y4m_header
mkdir -p "$work/y4m_corpus"
cp -n "$here"/y4m_corpus/* "$work/y4m_corpus/" 2>/dev/null || true
status=0
"$y4m" "$work/y4m_corpus" "$here/y4m_corpus" -dict="$here/y4m.dict" -max_total_time=$((seconds / 4 + 1)) \
    -max_len=1024 -timeout=10 -print_final_stats=1 -artifact_prefix="$work/artifacts/" >"$work/y4m.log" 2>&1 ||
    status=$?
grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|==[0-9]+==ERROR|broken promise|SUMMARY)' "$work/y4m.log" || true
[ $status -eq 0 ] || failed $status "$work/y4m.log"
echo "fuzz: YUV4MPEG2 headers, no failure"
