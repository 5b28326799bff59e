#!/usr/bin/env bash
# The benchmark: uyvy2ppm beside its peers on a 4K and a 640 x 480 frame.
# Writes bench/RESULTS.md and bench/results.svg. Run through `make bench`.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$root/build/bench-data
mkdir -p "$work"

./tests/install_deps.sh libyuv-dev hyperfine valgrind gnuplot-nox libbenchmark-dev time python3 llvm

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DUYVY2PPM_TESTS=OFF -DUYVY2PPM_BENCH=ON \
    -DUYVY2PPM_STATIC=ON >/dev/null
cmake --build build/bench >/dev/null
ours=$root/build/bench/uyvy2ppm
harness=$root/build/bench/bench/libyuv_stream

# Inputs: ImageMagick's built-in wizard picture, resized, encoded by ffmpeg.
make_frame() {  # width height file
    [ -s "$3" ] && return
    /usr/bin/convert wizard: -resize "$1x$2!" -depth 8 rgb:- |
        ffmpeg -loglevel error -y -f rawvideo -pix_fmt rgb24 -s "$1x$2" -i - -pix_fmt uyvy422 -f rawvideo "$3"
}
big=$work/wizard_3840x2160.uyvy
small=$work/wizard_640x480.uyvy
tall=$work/wizard_3840x21600.uyvy
make_frame 3840 2160 "$big"
make_frame 640 480 "$small"
[ -s "$tall" ] || for _ in $(seq 10); do cat "$big"; done > "$tall"

# Time every command side by side, each for at least 3 s and 10 runs after
# 5 warm-up runs; prints the JSON file's name.
time_all() {  # width height file label
    local w=$1 h=$2 file=$3 json=$work/times_$4.json
    cat "$file" > /dev/null  # into the page cache
    hyperfine -N --warmup 5 --min-runs 10 --output=null --export-json "$json" \
        -n uyvy2ppm "$ours $w $h $file" \
        -n "libyuv harness" "$harness $w $h $file" \
        -n ffmpeg "ffmpeg -loglevel error -f rawvideo -pix_fmt uyvy422 -s ${w}x$h -i $file -f image2pipe -vcodec ppm -" \
        -n ImageMagick "/usr/bin/convert -size ${w}x$h -depth 8 uyvy:$file ppm:-" \
        -n cat "cat $file" >&2
    echo "$json"
}
# Three rounds, since a shared machine drifts between one command's runs
# and the next command's: each figure is the median of the rounds' medians.
rounds=3
json_big="" json_small=""
for round in $(seq $rounds); do
    json_big+="$(time_all 3840 2160 "$big" "4k_$round"),"
    json_small+="$(time_all 640 480 "$small" "vga_$round"),"
done

peak_rss() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }  # KiB
rss_ours=$(peak_rss "$ours" 3840 2160 "$big")
rss_tall=$(peak_rss "$ours" 3840 21600 "$tall")
rss_harness=$(peak_rss "$harness" 3840 2160 "$big")
rss_ffmpeg=$(peak_rss ffmpeg -loglevel error -f rawvideo -pix_fmt uyvy422 -s 3840x2160 -i "$big" -f image2pipe -vcodec ppm -)
rss_magick=$(peak_rss /usr/bin/convert -size 3840x2160 -depth 8 "uyvy:$big" ppm:-)
rss_cat=$(peak_rss cat "$big")

# Instructions of the whole process, which do not drift with load. valgrind
# has no AVX-512, so this counts the AVX2 kernels.
instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
ir_ours=$(instructions "$ours" 3840 2160 "$big")
ir_harness=$(instructions "$harness" 3840 2160 "$big")

# Static throughput of every SIMD kernel's loop on CPUs this machine is not.
python3 bench/mca.py > "$work/mca.md"

python3 - "$json_big" "$json_small" "$rss_ours" "$rss_tall" "$rss_harness" "$rss_ffmpeg" "$rss_magick" "$rss_cat" \
    "$ir_ours" "$ir_harness" <<'PY'
import json, subprocess, sys, datetime, re
import statistics
def medians(files):  # command -> median over the rounds of its median, in ms
    rounds = [json.load(open(p))["results"] for p in files.strip(",").split(",")]
    return {r["command"]: 1000 * statistics.median(next(x["median"] for x in rnd if x["command"] == r["command"])
                                                   for rnd in rounds) for r in rounds[0]}
t, s = medians(sys.argv[1]), medians(sys.argv[2])
rss = dict(zip(["uyvy2ppm", "uyvy2ppm 3840 x 21600", "libyuv harness", "ffmpeg", "ImageMagick", "cat"],
               map(int, sys.argv[3:9])))
ir_ours, ir_harness = map(int, sys.argv[9:11])
pixels = 3840 * 2160
cpu = open("/proc/cpuinfo").read()
model = re.search(r"model name\s*:\s*(.*)", cpu).group(1)
flags = sorted(f for f in re.search(r"flags\s*:\s*(.*)", cpu).group(1).split()
               if re.match(r"(sse4|avx|bmi2)", f))

def check(value, op, target):
    ok = value <= target if op == "<=" else value >= target
    return "met" if ok else "missed"

rows = [
    ("wall time / libyuv streaming harness", t["uyvy2ppm"] / t["libyuv harness"], "<=", 0.6),
    ("wall time / `cat FILE`", t["uyvy2ppm"] / t["cat"], "<=", 1.6),
    ("ffmpeg / uyvy2ppm wall time", t["ffmpeg"] / t["uyvy2ppm"], ">=", 30),
    ("ImageMagick / uyvy2ppm wall time", t["ImageMagick"] / t["uyvy2ppm"], ">=", 60),
    ("instructions per pixel, whole process, callgrind", ir_ours / pixels, "<=", 3.0),
    ("640 x 480 wall time / `cat FILE`", s["uyvy2ppm"] / s["cat"], "<=", 1.3),
]
out = ["# Benchmark results", "",
       f"Made by `make bench` (bench/run.sh) on {datetime.date.today()}. CPU: {model}, {subprocess.getoutput('nproc')} cores; "
       f"SIMD flags: {' '.join(flags)}.", "",
       "Inputs: ImageMagick's `wizard:` picture resized and encoded to UYVY by ffmpeg; files in the page cache, "
       "output to /dev/null; hyperfine runs the five commands in one invocation, each for 5 warm-up runs, then at least "
       "10 runs and 3 seconds; three such rounds, and each time below is the median of the three rounds' medians.", "",
       "## Wall time (median)", "",
       "| command | 3840 x 2160 | ratio to uyvy2ppm | 640 x 480 | ratio to uyvy2ppm |", "|---|---|---|---|---|"]
for name in t:
    out.append(f"| {name} | {t[name]:.2f} ms | {t[name] / t['uyvy2ppm']:.2f} | {s[name]:.2f} ms | {s[name] / s['uyvy2ppm']:.2f} |")
out += ["", "## Peak resident memory (3840 x 2160 unless said)", "", "| command | peak RSS |", "|---|---|"]
out += [f"| {name} | {kib / 1024:.2f} MiB |" for name, kib in rss.items()]
out += ["", "## Instructions (callgrind, whole process, 3840 x 2160)", "",
        "valgrind does not run AVX-512, so these are the AVX2 kernels.", "",
        "| program | instructions | per pixel |", "|---|---|---|",
        f"| uyvy2ppm | {ir_ours:,} | {ir_ours / pixels:.2f} |",
        f"| libyuv harness | {ir_harness:,} | {ir_harness / pixels:.2f} |"]
rss_ok = max(rss["uyvy2ppm"], rss["uyvy2ppm 3840 x 21600"]) <= 4096 and \
    abs(rss["uyvy2ppm"] - rss["uyvy2ppm 3840 x 21600"]) <= 0.05 * rss["uyvy2ppm"]
out += ["", "## Targets", "", "| figure | measured | target | |", "|---|---|---|---|"]
out += [f"| {name} | {value:.2f} | {op} {target} | {check(value, op, target)} |" for name, value, op, target in rows]
out.append(f"| peak RSS, 3840 x 2160 and 3840 x 21600 | {rss['uyvy2ppm'] / 1024:.2f} and "
           f"{rss['uyvy2ppm 3840 x 21600'] / 1024:.2f} MiB | <= 4 MiB, equal within 5% | {'met' if rss_ok else 'missed'} |")
out += ["", "## Static throughput of the SIMD kernels (llvm-mca)", "",
        "Each kernel's inner loop as GCC compiles it, modelled by LLVM 14's llvm-mca (bench/mca.py). "
        "LLVM 14 has no scheduling model of its own for Neoverse N1: it models it, like the Cortex-A72, with the "
        "Cortex-A57's. Cortex-A55 (an in-order core of many boards) has its own model.", ""]
out += open("build/bench-data/mca.md").read().splitlines()
open("bench/RESULTS.md", "w").write("\n".join(out) + "\n")

with open("build/bench-data/chart.dat", "w") as f:
    for name in t:
        f.write(f'"{name}" {t[name]:.3f}\n')
print("\n".join(out))
PY

gnuplot <<GP
set terminal svg size 720,360 font "sans,12" background "white"
set output "bench/results.svg"
set title "3840 x 2160 UYVY to PPM, median wall time (lower is better)"
set ylabel "milliseconds (log scale)"
set logscale y
set style fill solid 0.8
set boxwidth 0.6
set grid ytics
unset key
set yrange [1:4000]
plot "$work/chart.dat" using 0:2:xtic(1) with boxes lc rgb "#3a6ea5", \
     "" using 0:(\$2*1.4):(sprintf("%.1f", \$2)) with labels
GP
echo "Wrote bench/RESULTS.md and bench/results.svg"
