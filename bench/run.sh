#!/usr/bin/env bash
# The benchmark: uyvy2ppm beside its peers on a 4K and a 640 x 480 frame.
# Writes bench/RESULTS.md and bench/results.svg. Run through `make bench`.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$root/build/bench-data
mkdir -p "$work"

# llvm-mca: the release's default LLVM, and its newest one if that is newer,
# for the models of recent CPUs (Zen 4 and 5, Sapphire Rapids).
newest_llvm=$(apt-cache pkgnames llvm- 2>/dev/null | grep -E '^llvm-[0-9]+$' | sort -t- -k2 -n | tail -n 1 || true)
./tests/install_deps.sh libyuv-dev hyperfine valgrind gnuplot-nox libbenchmark-dev time python3 python3-opencv python3-skimage pybind11-dev python3-dev llvm $newest_llvm
convert=$(type -P convert)
gnu_time=$(type -P time)

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DUYVY2PPM_TESTS=OFF -DUYVY2PPM_BENCH=ON \
    -DUYVY2PPM_STATIC=ON >/dev/null
cmake --build build/bench >/dev/null
ours=$root/build/bench/uyvy2ppm
harness=$root/build/bench/bench/libyuv_stream

# Inputs: ImageMagick's built-in wizard picture, resized, encoded by ffmpeg.
make_frame() {  # width height file
    [ -s "$3" ] && return
    "$convert" wizard: -resize "$1x$2!" -depth 8 rgb:- |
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
        -n ImageMagick "$convert -size ${w}x$h -depth 8 uyvy:$file ppm:-" \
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

# KiB, the largest of five runs: Linux gathers its count of a process's
# resident pages in batches, so a short run can be reported a few hundred KiB
# low (one run of ours once read 645 KiB against the usual 844).
peak_rss() {
    local run largest=0 kib
    for run in 1 2 3 4 5; do
        kib=$("$gnu_time" -f %M "$@" 2>&1 >/dev/null | tail -n 1)
        [ "$kib" -gt "$largest" ] && largest=$kib
    done
    echo "$largest"
}
rss_ours=$(peak_rss "$ours" 3840 2160 "$big")
rss_tall=$(peak_rss "$ours" 3840 21600 "$tall")
rss_harness=$(peak_rss "$harness" 3840 2160 "$big")
rss_ffmpeg=$(peak_rss ffmpeg -loglevel error -f rawvideo -pix_fmt uyvy422 -s 3840x2160 -i "$big" -f image2pipe -vcodec ppm -)
rss_magick=$(peak_rss "$convert" -size 3840x2160 -depth 8 "uyvy:$big" ppm:-)
rss_cat=$(peak_rss cat "$big")

# Instructions of the whole process, which do not drift with load. valgrind
# has no AVX-512, so this counts the AVX2 kernels.
instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
ir_ours=$(instructions "$ours" 3840 2160 "$big")
ir_harness=$(instructions "$harness" 3840 2160 "$big")

# Each row kernel beside its floor, in one run: 50 short repetitions of each,
# all interleaved at random, so that kernels and floors share the machine's
# quiet and busy spells; the report compares the fastest repetitions.
"$root/build/bench/bench/kernels_bench" --benchmark_repetitions=50 --benchmark_min_time=0.01 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_format=json > "$work/kernels.json"

# The tests' own packer of captures, for the page's playback of v210 and
# for the capture family, built with the tests beside a program of its own.
cmake -S . -B build/bench-tools -G Ninja -DCMAKE_BUILD_TYPE=Release -DUYVY2PPM_TESTS=ON >/dev/null
cmake --build build/bench-tools --target uyvy2ppm uyvyprobe pack_capture >/dev/null

# The browser page: a 4K capture stepped through in headless Chromium.
make -s web >/dev/null
./tests/web_test.py build/web/uyvy2ppm.html "$root/build/bench-tools/uyvy2ppm" examples --bench 20 > "$work/web.json"

# uyvyprobe beside cat and ffmpeg's psnr filter.
cmake --build build/bench --target uyvyprobe >/dev/null
./bench/probe.sh "$root/build/bench/uyvyprobe" "$work/probe.json"

# uyvyprobe on the capture family: v210 beside cat and ffmpeg.
./bench/formats.sh "$root/build/bench/uyvyprobe" "$root/build/bench-tools/tests/pack_capture" "$work/formats.json"

# uyvyprobe at 4:2:0 and 4:4:4 beside its own 4:2:2, cat and ffmpeg.
./bench/sampling.sh "$root/build/bench/uyvyprobe" "$work/sampling.json"

# The Python module beside OpenCV, scikit-image and uyvyprobe.
make -s python >/dev/null
/usr/bin/python3 bench/python_bench.py "$root/build/bench" "$work" > "$work/python.json"

# Static throughput of every SIMD kernel's loop on CPUs this machine is not.
python3 bench/mca.py > "$work/mca.md"

python3 bench/report.py "$work" "$json_big" "$json_small" "$rss_ours" "$rss_tall" "$rss_harness" "$rss_ffmpeg" \
    "$rss_magick" "$rss_cat" "$ir_ours" "$ir_harness"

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
