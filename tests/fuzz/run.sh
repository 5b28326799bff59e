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

# A smaller harness: its kept inputs, then a quarter of the session.
#   side_harness NAME CORPUS DICT MAX_LEN WHAT
side_harness() {
    local name=$1 corpus=$2 dict=$3 max_len=$4 what=$5 status=0
    mkdir -p "$work/$corpus"
    cp -n "$here/$corpus"/* "$work/$corpus/" 2>/dev/null || true
    "$root/build/fuzz/$name" "$work/$corpus" "$here/$corpus" -dict="$here/$dict" \
        -max_total_time=$((seconds / 4 + 1)) -max_len="$max_len" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$work/artifacts/" >"$work/$name.log" 2>&1 || status=$?
    grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|==[0-9]+==ERROR|broken promise|SUMMARY)' \
        "$work/$name.log" || true
    [ $status -eq 0 ] || failed $status "$work/$name.log"
    echo "fuzz: $what, no failure"
}
side_harness fuzz_uyvyprobe_arguments probe_corpus probe.dict 512 "uyvyprobe's command line"
side_harness fuzz_y4m_header y4m_corpus y4m.dict 1024 "YUV4MPEG2 headers"
