#!/usr/bin/env bash
# uyvyprobe at 4:2:0 and 4:4:4: one 3840 x 2160 frame as NV12, as I444 and
# as UYVY (the same picture, its chroma repeated), converted side by side and
# beside ffmpeg's decoding of the NV12 frame to a PPM; two I420 captures of
# 20 frames, in the page cache, compared beside cat and beside ffmpeg's psnr
# and ssim filters reading the same files. hyperfine runs the commands side
# by side; GNU time gives each one's peak memory. Writes a JSON file for
# bench/report.py.
#   bench/sampling.sh <uyvyprobe> <output.json>
set -euo pipefail
probe=$1 out=$2
work=$(dirname "$out")
mkdir -p "$work"
a=$work/sampling_a_3840x2160.i420 b=$work/sampling_b_3840x2160.i420
nv12=$work/sampling_one_3840x2160.nv12 i444=$work/sampling_one_3840x2160.i444
uyvy=$work/sampling_one_3840x2160.uyvy
# A picture of ramps with noise, each frame moved on a little; B's noise of
# its own, so that every row differs. The single frames are A's first.
/usr/bin/python3 - "$a" "$b" "$nv12" "$i444" "$uyvy" <<'PY'
import sys
import numpy as np
w, h = 3840, 2160
yy, xx = np.mgrid[0:h, 0:w]
luma = (16 + (xx * 7 + yy * 3) % 220).astype(np.uint8)
cb_base = (78 + (xx[::2, ::2] // 4) % 100).astype(np.uint8)
cr_base = (78 + (yy[::2, ::2] // 4) % 100).astype(np.uint8)

def frame(rng, n):
    y = np.clip(np.roll(luma, 2 * n, axis=1).astype(int) + rng.integers(-3, 4, luma.shape), 0, 255)
    return y.astype(np.uint8), np.roll(cb_base, n, axis=1), cr_base

for path, seed in ((sys.argv[1], 1), (sys.argv[2], 2)):
    rng = np.random.default_rng(seed)
    with open(path, "wb") as f:
        for n in range(20):
            f.write(b"".join(p.tobytes() for p in frame(rng, n)))
y, cb, cr = frame(np.random.default_rng(1), 0)
open(sys.argv[3], "wb").write(y.tobytes() + np.stack([cb, cr], -1).tobytes())
full = lambda p: np.repeat(np.repeat(p, 2, 0), 2, 1)
open(sys.argv[4], "wb").write(y.tobytes() + full(cb).tobytes() + full(cr).tobytes())
rows = lambda p: np.repeat(p, 2, 0)
open(sys.argv[5], "wb").write(np.stack([rows(cb), y[:, 0::2], rows(cr), y[:, 1::2]], -1).tobytes())
PY
i420="-f rawvideo -pix_fmt yuv420p -video_size 3840x2160"
hyperfine -N --warmup 2 --runs 10 --export-json "$work/sampling_times.json" \
    -n cat "cat $a $b" \
    -n "compare i420" "$probe compare --format i420 3840 2160 $a $b" \
    -n "compare i420 --ssim" "$probe compare --format i420 --ssim 3840 2160 $a $b" \
    -n "convert nv12" "$probe convert --format nv12 3840 2160 $nv12" \
    -n "convert i444" "$probe convert --format i444 3840 2160 $i444" \
    -n "convert uyvy" "$probe convert 3840 2160 $uyvy" >/dev/null
hyperfine -N --warmup 1 --runs 3 --export-json "$work/sampling_ffmpeg.json" \
    -n "ffmpeg decode" "ffmpeg -nostdin -loglevel error -f rawvideo -pix_fmt nv12 -video_size 3840x2160 -i $nv12 -pix_fmt rgb24 -f image2pipe -c:v ppm -" \
    -n "ffmpeg psnr" "ffmpeg -nostdin -loglevel error $i420 -i $a $i420 -i $b -lavfi psnr -f null -" \
    -n "ffmpeg ssim" "ffmpeg -nostdin -loglevel error $i420 -i $a $i420 -i $b -lavfi ssim -f null -" >/dev/null
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
compare_kib=$(peak "$probe" compare --format i420 --ssim 3840 2160 "$a" "$b")
nv12_kib=$(peak "$probe" convert --format nv12 3840 2160 "$nv12")
i444_kib=$(peak "$probe" convert --format i444 3840 2160 "$i444")
python3 - "$work/sampling_times.json" "$work/sampling_ffmpeg.json" "$compare_kib" "$nv12_kib" "$i444_kib" "$out" <<'PY'
import json, sys
times = {r["command"]: 1000 * r["median"] for f in sys.argv[1:3] for r in json.load(open(f))["results"]}
json.dump({"frames": 20, "ms": times, "peak_kib": {"compare i420 --ssim": int(sys.argv[3]),
           "convert nv12": int(sys.argv[4]), "convert i444": int(sys.argv[5])}}, open(sys.argv[6], "w"))
PY
rm -f "$a" "$b" "$nv12" "$i444" "$uyvy"
