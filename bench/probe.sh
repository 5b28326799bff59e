#!/usr/bin/env bash
# uyvyprobe beside cat and ffmpeg's psnr and ssim filters: two 3840 x 2160
# captures of 20 frames each, in the page cache, compared with every figure,
# then with the SSIM too; then the statistics of one. hyperfine runs the commands side by side; GNU time
# gives each one's peak memory. Writes a JSON file for bench/report.py.
#   bench/probe.sh <uyvyprobe> <output.json>
set -euo pipefail
probe=$1 out=$2
work=$(dirname "$out")
mkdir -p "$work"
a=$work/probe_a_3840x2160.uyvy b=$work/probe_b_3840x2160.uyvy
# Each frame of B a byte further on in the same pattern than A's: every
# row differs.
python3 - "$a" "$b" <<'PY'
import random, sys
frame = 2 * 3840 * 2160
pattern = random.Random(5).randbytes(1 << 16) * (frame // (1 << 16) + 1)
with open(sys.argv[1], "wb") as a, open(sys.argv[2], "wb") as b:
    for i in range(20):
        a.write((pattern[i:] + pattern[:i])[:frame])
        b.write((pattern[i + 1:] + pattern[:i + 1])[:frame])
PY
raw="-f rawvideo -pix_fmt uyvy422 -s 3840x2160"
hyperfine -N --warmup 2 --runs 10 --export-json "$work/probe_times.json" \
    -n cat "cat $a $b" \
    -n "uyvyprobe compare" "$probe compare 3840 2160 $a $b" \
    -n "uyvyprobe compare --ssim" "$probe compare --ssim 3840 2160 $a $b" \
    -n "cat one" "cat $a" \
    -n "uyvyprobe stats" "$probe stats 3840 2160 $a" >/dev/null
hyperfine -N --warmup 1 --runs 3 --export-json "$work/probe_ffmpeg.json" \
    -n "ffmpeg psnr" "ffmpeg -nostdin -loglevel error $raw -i $a $raw -i $b -lavfi psnr -f null -" \
    -n "ffmpeg ssim" "ffmpeg -nostdin -loglevel error $raw -i $a $raw -i $b -lavfi ssim -f null -" >/dev/null
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
compare_kib=$(peak "$probe" compare 3840 2160 "$a" "$b")
stats_kib=$(peak "$probe" stats 3840 2160 "$a")
ffmpeg_kib=$(peak ffmpeg -nostdin -loglevel error $raw -i "$a" $raw -i "$b" -lavfi psnr -f null -)
python3 - "$work/probe_times.json" "$work/probe_ffmpeg.json" "$compare_kib" "$stats_kib" "$ffmpeg_kib" "$out" <<'PY'
import json, sys
times = {r["command"]: 1000 * r["median"] for f in sys.argv[1:3] for r in json.load(open(f))["results"]}
json.dump({"frames": 20, "ms": times, "peak_kib": {"uyvyprobe compare": int(sys.argv[3]),
           "uyvyprobe stats": int(sys.argv[4]), "ffmpeg psnr": int(sys.argv[5])}}, open(sys.argv[6], "w"))
PY
rm -f "$a" "$b"
