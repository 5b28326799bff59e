#!/usr/bin/env bash
# uyvyprobe on the capture family: two 3840 x 2160 v210 captures of 20
# frames, in the page cache, compared beside cat and beside ffmpeg's psnr
# and ssim filters reading the same files; one 4K v210 frame converted
# beside ffmpeg's decoding of it to a PPM and beside uyvyprobe's conversion
# of the same picture as UYVY. The captures are packed by the tests' own
# packer (ffmpeg's v210 writer clips). hyperfine runs the commands side by
# side; GNU time gives each one's peak memory. Writes a JSON file for
# bench/report.py.
#   bench/formats.sh <uyvyprobe> <pack_capture> <output.json>
set -euo pipefail
probe=$1 pack=$2 out=$3
work=$(dirname "$out")
mkdir -p "$work"
a=$work/formats_a_3840x2160.v210 b=$work/formats_b_3840x2160.v210
one=$work/formats_one_3840x2160.v210 one8=$work/formats_one_3840x2160.uyvy
# 8-bit samples of a pattern; B one sample further on. The v210 captures
# hold 4 s of each: the same picture as the UYVY frame's s.
python3 - "$work/formats_a.raw" "$work/formats_b.raw" "$work/formats_one8.raw" <<'PY'
import random, sys
samples = 2 * 3840 * 2160
pattern = random.Random(7).randbytes(1 << 16)
pattern = bytes(16 + b * 219 // 255 for b in pattern) * (samples // (1 << 16) + 2)
with open(sys.argv[1], "wb") as a, open(sys.argv[2], "wb") as b:
    for i in range(20):
        for f, s in ((a, i), (b, i + 1)):
            f.write(bytes(x for v in pattern[s:s + samples] for x in (4 * v & 0xFF, 4 * v >> 8)))
open(sys.argv[3], "wb").write(pattern[:samples])
PY
"$pack" v210 3840 2160 < "$work/formats_a.raw" > "$a"
"$pack" v210 3840 2160 < "$work/formats_b.raw" > "$b"
head -c $((3840 / 48 * 128 * 2160)) "$a" > "$one"
"$pack" uyvy 3840 2160 < "$work/formats_one8.raw" > "$one8"
rm -f "$work/formats_a.raw" "$work/formats_b.raw" "$work/formats_one8.raw"
v210="-f v210 -video_size 3840x2160"
hyperfine -N --warmup 2 --runs 10 --export-json "$work/formats_times.json" \
    -n cat "cat $a $b" \
    -n "compare v210" "$probe compare --format v210 3840 2160 $a $b" \
    -n "compare v210 --ssim" "$probe compare --format v210 --ssim 3840 2160 $a $b" \
    -n "convert v210" "$probe convert --format v210 3840 2160 $one" \
    -n "convert uyvy" "$probe convert 3840 2160 $one8" \
    -n "ffmpeg decode" "ffmpeg -nostdin -loglevel error $v210 -i $one -pix_fmt rgb24 -f image2pipe -c:v ppm -" >/dev/null
hyperfine -N --warmup 1 --runs 3 --export-json "$work/formats_ffmpeg.json" \
    -n "ffmpeg psnr" "ffmpeg -nostdin -loglevel error $v210 -i $a $v210 -i $b -lavfi psnr -f null -" \
    -n "ffmpeg ssim" "ffmpeg -nostdin -loglevel error $v210 -i $a $v210 -i $b -lavfi ssim -f null -" >/dev/null
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
compare_kib=$(peak "$probe" compare --format v210 --ssim 3840 2160 "$a" "$b")
convert_kib=$(peak "$probe" convert --format v210 3840 2160 "$one")
python3 - "$work/formats_times.json" "$work/formats_ffmpeg.json" "$compare_kib" "$convert_kib" "$out" <<'PY'
import json, sys
times = {r["command"]: 1000 * r["median"] for f in sys.argv[1:3] for r in json.load(open(f))["results"]}
json.dump({"frames": 20, "ms": times, "peak_kib": {"compare v210 --ssim": int(sys.argv[3]),
           "convert v210": int(sys.argv[4])}}, open(sys.argv[5], "w"))
PY
rm -f "$a" "$b" "$one" "$one8"
