#!/usr/bin/env python3
"""Writes the figures of one `make bench` run into bench/RESULTS.md.

RESULTS.md keeps one section per CPU model the benchmark has run on: this
run replaces its own machine's section and leaves the others. The llvm-mca
table at the end is the same on every machine and is rewritten each time.
Prints this machine's section, ratios and targets included.

Usage: bench/report.py WORK JSON_4K JSON_VGA RSS_OURS RSS_TALL RSS_HARNESS RSS_FFMPEG RSS_MAGICK RSS_CAT IR_OURS IR_HARNESS
(run.sh passes them; the JSON arguments are comma-separated lists of hyperfine exports, one a round; the
browser page's figures are taken from WORK/web.json, written by tests/web_test.py --bench)
       bench/report.py --web WEB_JSON
(replaces only the browser page's figures in this machine's section)
       bench/report.py --probe PROBE_JSON
(replaces only uyvyprobe's figures, written by bench/probe.sh, in this machine's section)
       bench/report.py --formats FORMATS_JSON
(replaces only the capture family's figures, written by bench/formats.sh, in this machine's section)
       bench/report.py --sampling SAMPLING_JSON
(replaces only the 4:2:0 and 4:4:4 figures, written by bench/sampling.sh, in this machine's section)
"""
import datetime
import json
import os
import re
import statistics
import subprocess
import sys

RESULTS = "bench/RESULTS.md"
BEGIN, END = "<!-- cpu: ", "<!-- end cpu -->"


def medians(files):
    """command -> the median over the rounds of its median time, in ms"""
    rounds = [json.load(open(p))["results"] for p in files.strip(",").split(",")]
    return {r["command"]: 1000 * statistics.median(next(x["median"] for x in rnd if x["command"] == r["command"])
                                                   for rnd in rounds) for r in rounds[0]}


def kernel_times(path, statistic):
    """benchmark name -> ns per 4K row: the fastest ("min") or the median
    of its repetitions"""
    data = json.load(open(path))["benchmarks"]
    return {b["run_name"]: b["real_time"] for b in data if b.get("aggregate_name") == statistic}


def cpu_description():
    cpu = open("/proc/cpuinfo").read()
    field = lambda name: re.search(r"^%s\s*:\s*(.*)$" % name, cpu, re.M).group(1).strip()
    vendor, family, model = field("vendor_id"), int(field("cpu family")), int(field("model"))
    names = {("AuthenticAMD", 23): "Zen, Zen 2", ("AuthenticAMD", 25): "Zen 3, Zen 4",
             ("AuthenticAMD", 26): "Zen 5", ("GenuineIntel", 6): "Intel Core family"}
    flags = sorted(f for f in field("flags").split() if re.match(r"(avx2|avx512(f|bw|vbmi)$)", f))
    return (f"{field('model name')} (family {family}, model {model}: {names.get((vendor, family), vendor)})",
            vendor, flags)


def check(value, op, target):
    return "met" if (value <= target if op == "<=" else value >= target) else "missed"


# Cycles per 16 pixels that the AVX2 and NEON kernels are to reach in the
# llvm-mca models.
MCA_TARGETS = [("convert avx2", "skylake-avx512", 11), ("convert avx2", "sapphirerapids", 8),
               ("convert avx2", "znver3", 10), ("convert neon", "neoverse-n1", 26), ("convert neon", "cortex-a72", 30),
               ("convert neon", "cortex-a55", 45), ("pack neon", "neoverse-n1", 14), ("pack neon", "cortex-a72", 14),
               ("pack neon", "cortex-a55", 28)]


# The NEON conversion kernel's figures in llvm-mca 22.1.8 as its code
# changed, for the record: they are not measured again.
NEON_HISTORY = [
    "The NEON conversion kernel under llvm-mca 22.1.8, before the matrix became a parameter, after it (the "
    "matrix's chroma centres reloaded, and a spill in the loop) and now (the chroma centred once with a flip of "
    "its top bit and multiplied as signed bytes, which takes two operations a step and four registers fewer):",
    "", "| CPU model | before the matrix table | regressed | now (the table above) |", "|---|---|---|---|",
    "| cortex-a72 | 32.3 | 41.3 | 32.3 |", "| neoverse-n1 | 33.3 | 39.7 | 33.3 |", "| cortex-a55 | 60.0 | 67.0 | 59.0 |"]


def mca_targets(lines):
    """The llvm-mca table's figures beside their targets."""
    modelled = {}
    for line in lines:
        cells = [c.strip() for c in line.strip("|").split("|")]
        if len(cells) >= 5 and re.match(r"^[\d.]+$", cells[2]):
            modelled[(cells[0], cells[1])] = float(cells[2])
    out = ["| kernel | CPU model | cycles per 16 pixels | target | |", "|---|---|---|---|---|"]
    for kernel, cpu, target in MCA_TARGETS:
        if (kernel, cpu) in modelled:
            value = modelled[(kernel, cpu)]
            out.append(f"| {kernel} | {cpu} | {value:.1f} | <= {target} | {check(value, '<=', target)} |")
    return out


WEB_HEADING = "### Browser page (web/, headless Chromium, one 3840 x 2160 frame a step)"


def web_section(path):
    """The browser page's figures, measured inside the page by
    tests/web_test.py --bench, as the lines of their subsection."""
    web = json.load(open(path))
    mib = lambda b: f"{b / 1048576:.2f} MiB"
    rows = [("the conversion of the frame's bytes in the module to RGBA pixels, in the worker, 21 times over",
             web["conversion_alone_ms_median"], 5),
            ("of the step: the same conversion (`data-convert-ms`)", web["convert_ms_median"], 5),
            ("the whole step: change event to the pixels on the canvas", web["step_ms_median"], 100)]
    out = [WEB_HEADING, "",
           f"{web['browser']}, kernel {web['kernel']}; {web['frames']} steps from one frame to the next of a capture "
           "in the page cache, each started by the frame number's change event. Medians:", "",
           "| part | median | target | |", "|---|---|---|---|"]
    out += [f"| {name} | {value:.1f} ms | <= {target} ms | {check(value, '<=', target)} |" for name, value, target in rows]
    out += [f"| of the step: copying the frame's bytes into the module (`data-copy-ms`) | "
            f"{web['copy_ms_median']:.1f} ms | | |",
            f"| of the step: reading the frame's bytes from the file | "
            f"{web['read_ms_median']:.1f} ms | | |",
            f"| of the step: the worker's view and figures, bitmaps made (`data-render-ms`) | "
            f"{web.get('render_ms_median', 0):.1f} ms | | |",
            f"| of the step: drawing the bitmap on the page's canvas (`data-put-ms`) | {web['put_ms_median']:.1f} ms | | |",
            ""]
    if "inspector_ms_median" in web:
        picture = web.get("inspector_on_picture_ms_median")
        out += ["The inspector: the statistics of the whole frame with each scope (`data-ms` on `stats`), medians of "
                "20, on the same frame (random bytes, so that half the pixels are limited)" +
                (" and on a picture (the bundled wizard sample scaled to 3840 x 2160, with noise of 1.5 levels)"
                 if picture else "") + ":", "",
                "| scope | random bytes | | " + ("picture | | " if picture else "") + "target |",
                "|---|---|---|" + ("---|---|" if picture else "") + "---|"]
        for scope, value in web["inspector_ms_median"].items():
            row = f"| {scope} | {value:.1f} ms | {check(value, '<=', 10)} | "
            if picture:
                row += f"{picture[scope]:.1f} ms | {check(picture[scope], '<=', 10)} | "
            out.append(row + "<= 10 ms |")
        out += [""]
    out += [
            "Memory once garbage is collected, after the first frame and after the last step: JavaScript heap "
            f"{mib(web['js_heap_bytes_before'])} and {mib(web['js_heap_bytes_after'])}; the module's memory "
            f"{mib(web['module_memory_bytes_before'])} and {mib(web['module_memory_bytes_after'])}."]
    if "playback" in web:
        floor = lambda p: max(p["read_floor_fps"], p.get("read_floor_stream_fps", 0), p.get("worker_read_floor_fps", 0),
                              p.get("worker_read_floor_stream_fps", 0), p.get("worker_read_floor_own_buffer_fps", 0))
        out += ["", "Playback at rate 0 (as fast as frames can be read and drawn) through a capture in the page cache, "
                "the inspector's statistics worked out for every frame, beside the read floors: the same file read "
                "frame by frame, nothing else done, with `File.slice().arrayBuffer()` and with one `File.stream()`, "
                "on the page's thread and in its worker, and in the worker as one stream into a frame's buffer of its "
                "own (as playback reads); the fastest is the floor (a v210 capture: the same frames' samples, shifted "
                "to 10 bits, against its own floor):", "",
                "| frames | floor: slices, stream (page) | slices, stream, own buffer (worker) | rate-0 playback | "
                "/ floor | target | | JavaScript heap: before, after, after 300 more looping |",
                "|---|---|---|---|---|---|---|---|"]
        for size, p in web["playback"].items():
            ratio = p["playback_fps"] / floor(p)
            target = 0.8 if p.get("format", "uyvy") != "uyvy" else 0.85
            out.append(f"| {p['frames']} of {size.replace('x', ' x ')} | {p['read_floor_fps']:.1f}, "
                       f"{p.get('read_floor_stream_fps', 0):.1f} fps | {p.get('worker_read_floor_fps', 0):.1f}, "
                       f"{p.get('worker_read_floor_stream_fps', 0):.1f}, "
                       f"{p.get('worker_read_floor_own_buffer_fps', 0):.1f} fps | {p['playback_fps']:.1f} fps | "
                       f"{ratio:.2f} | >= {target} | {'met' if ratio >= target else 'missed'} | "
                       f"{mib(p['js_heap_bytes_before'])}, {mib(p['js_heap_bytes_after'])}, "
                       f"{mib(p['js_heap_bytes_after_300_more'])} |")
        scoped = [(size, p) for size, p in web["playback"].items() if "playback_with_scope_fps" in p]
        if scoped:
            out += ["", "The same, with a scope drawn for every frame as well (fps, and / floor against >= 0.8):", "",
                    "| frames | " + " | ".join(scoped[0][1]["playback_with_scope_fps"]) + " |",
                    "|---|" + "---|" * len(scoped[0][1]["playback_with_scope_fps"])]
            for size, p in scoped:
                best = floor(p)
                cells = [f"{fps:.1f} fps, {fps / best:.2f} ({'met' if fps / best >= 0.8 else 'missed'})"
                         for fps in p["playback_with_scope_fps"].values()]
                out.append(f"| {p['frames']} of {size.replace('x', ' x ')} | " + " | ".join(cells) + " |")
        walks = [(size, p) for size, p in web["playback"].items() if "compare_all_fps" in p]
        if walks:
            out += ["", "Compare all (B a capture that differs from A in every row: both read, every frame compared, "
                    "none drawn), beside the read floor of one capture and that of both (each frame of A and B read "
                    "together):", "",
                    "| frames | compared | read floor of both | / read floor of one | target | | / read floor of both |",
                    "|---|---|---|---|---|---|---|"]
            for size, p in walks:
                ratio = p["compare_all_fps"] / p["read_floor_fps"]
                both = p["read_floor_both_fps"]
                out.append(f"| {p['frames']} of {size.replace('x', ' x ')} | {p['compare_all_fps']:.1f} fps | "
                           f"{both:.1f} fps | {ratio:.2f} | >= 0.5 | {'met' if ratio >= 0.5 else 'missed'} | "
                           f"{p['compare_all_fps'] / both:.2f} |")
        ssims = [(size, p) for size, p in web["playback"].items() if "compare_ms_median" in p]
        if ssims:
            out += ["", "The SSIM in the page's worker: one comparison of the frame pair on screen with it and "
                    "without (medians of 21):", "",
                    "| frames | compare with SSIM | without | the SSIM's cost | target | |",
                    "|---|---|---|---|---|---|"]
            for size, p in ssims:
                with_ms, without_ms = p["compare_ms_median"]["with_ssim"], p["compare_ms_median"]["without_ssim"]
                cost = with_ms - without_ms
                target = "<= 40 ms" if size == "3840x2160" else ""
                verdict = ("met" if cost <= 40 else "missed") if target else ""
                out.append(f"| {p['frames']} of {size.replace('x', ' x ')} | {with_ms:.1f} ms | {without_ms:.1f} ms | "
                           f"{cost:.1f} ms | {target} | {verdict} |")
    return out


PROBE_HEADING = "### uyvyprobe (two 3840 x 2160 captures of 20 frames, in the page cache)"


def probe_section(path):
    p = json.load(open(path))
    ms, kib = p["ms"], p["peak_kib"]
    rows = [("compare, every figure of both", ms["uyvyprobe compare"], "cat of both", ms["cat"], 3),
            ("stats of one", ms["uyvyprobe stats"], "cat of it", ms["cat one"], 3)]
    out = [PROBE_HEADING, "", "Medians of hyperfine's runs; peak memory from GNU time:", "",
           "| command | time | beside | its time | ratio | target | | peak memory |", "|---|---|---|---|---|---|---|---|"]
    for name, value, other, base, target in rows:
        ratio = value / base
        command = "uyvyprobe " + name.split(",")[0].split(" ")[0]
        out.append(f"| uyvyprobe {name} | {value:.0f} ms | {other} | {base:.0f} ms | {ratio:.1f} | <= {target} | "
                   f"{'met' if ratio <= target else 'missed'} | {kib[command] / 1024:.1f} MiB |")
    speedup = ms["ffmpeg psnr"] / ms["uyvyprobe compare"]
    out.append(f"| ffmpeg's psnr filter, the same pair | {ms['ffmpeg psnr']:.0f} ms | uyvyprobe compare | "
               f"{ms['uyvyprobe compare']:.0f} ms | {speedup:.1f} x faster | >= 20 x | "
               f"{'met' if speedup >= 20 else 'missed'} | {kib['ffmpeg psnr'] / 1024:.1f} MiB |")
    if "uyvyprobe compare --ssim" in ms and "ffmpeg ssim" in ms:
        speedup = ms["ffmpeg ssim"] / ms["uyvyprobe compare --ssim"]
        out.append(f"| ffmpeg's ssim filter, the same pair | {ms['ffmpeg ssim']:.0f} ms | uyvyprobe compare --ssim | "
                   f"{ms['uyvyprobe compare --ssim']:.0f} ms | {speedup:.1f} x faster | >= 5 x | "
                   f"{'met' if speedup >= 5 else 'missed'} | |")
    out.append(f"\nPeak memory target for uyvyprobe: <= 64 MiB at 4K: "
               f"{'met' if max(kib['uyvyprobe compare'], kib['uyvyprobe stats']) <= 65536 else 'missed'}.")
    return out


FORMATS_HEADING = "### The capture family (two 3840 x 2160 v210 captures of 20 frames, and one frame, in the page cache)"


def formats_section(path):
    p = json.load(open(path))
    ms, kib = p["ms"], p["peak_kib"]
    both = ms["ffmpeg psnr"] + ms["ffmpeg ssim"]
    rows = [("uyvyprobe convert --format v210, one frame", ms["convert v210"], "ffmpeg decoding it to a PPM",
             ms["ffmpeg decode"], ms["ffmpeg decode"] / ms["convert v210"], ">=", 8),
            ("uyvyprobe convert --format v210, one frame", ms["convert v210"], "uyvyprobe convert of the same picture as UYVY",
             ms["convert uyvy"], ms["convert v210"] / ms["convert uyvy"], "<=", 1.5),
            ("uyvyprobe compare --format v210 --ssim", ms["compare v210 --ssim"], "ffmpeg's psnr and ssim filters on the same files",
             both, both / ms["compare v210 --ssim"], ">=", 10),
            ("uyvyprobe compare --format v210", ms["compare v210"], "cat of both", ms["cat"],
             ms["compare v210"] / ms["cat"], "<=", 4)]
    out = [FORMATS_HEADING, "", "Medians of hyperfine's runs (ffmpeg's two filters each run alone, their times added); "
           "peak memory from GNU time:", "", "| command | time | beside | its time | ratio | target | |", "|---|---|---|---|---|---|---|"]
    for name, value, other, base, ratio, op, target in rows:
        met = ratio >= target if op == ">=" else ratio <= target
        out.append(f"| {name} | {value:.0f} ms | {other} | {base:.0f} ms | {ratio:.2f} | {op} {target} | "
                   f"{'met' if met else 'missed'} |")
    most = max(kib.values())
    out.append(f"\nPeak memory: {kib['compare v210 --ssim'] / 1024:.1f} MiB comparing with the SSIM, "
               f"{kib['convert v210'] / 1024:.1f} MiB converting (target <= 64 MiB: {'met' if most <= 65536 else 'missed'}).")
    return out


SAMPLING_HEADING = ("### 4:2:0 and 4:4:4 (two 3840 x 2160 I420 captures of 20 frames, and one frame as NV12, "
                    "I444 and UYVY, in the page cache)")


def sampling_section(path):
    p = json.load(open(path))
    ms, kib = p["ms"], p["peak_kib"]
    both = ms["ffmpeg psnr"] + ms["ffmpeg ssim"]
    rows = [("uyvyprobe convert --format nv12, one frame", ms["convert nv12"],
             "uyvyprobe convert of the same picture as UYVY", ms["convert uyvy"],
             ms["convert nv12"] / ms["convert uyvy"], "<=", 1.1),
            ("uyvyprobe convert --format nv12, one frame", ms["convert nv12"], "ffmpeg decoding it to a PPM",
             ms["ffmpeg decode"], ms["ffmpeg decode"] / ms["convert nv12"], ">=", 8),
            ("uyvyprobe convert --format i444, one frame", ms["convert i444"],
             "uyvyprobe convert of the same picture as UYVY", ms["convert uyvy"],
             ms["convert i444"] / ms["convert uyvy"], "<=", 1.5),
            ("uyvyprobe compare --format i420 --ssim", ms["compare i420 --ssim"],
             "ffmpeg's psnr and ssim filters on the same files", both, both / ms["compare i420 --ssim"], ">=", 10),
            ("uyvyprobe compare --format i420", ms["compare i420"], "cat of both", ms["cat"],
             ms["compare i420"] / ms["cat"], "<=", 3)]
    out = [SAMPLING_HEADING, "", "Medians of hyperfine's runs (ffmpeg's two filters each run alone, their times "
           "added); peak memory from GNU time:", "", "| command | time | beside | its time | ratio | target | |",
           "|---|---|---|---|---|---|---|"]
    for name, value, other, base, ratio, op, target in rows:
        out.append(f"| {name} | {value:.0f} ms | {other} | {base:.0f} ms | {ratio:.2f} | {op} {target} | "
                   f"{check(ratio, op, target)} |")
    most = max(kib.values())
    out.append(f"\nPeak memory: {kib['compare i420 --ssim'] / 1024:.1f} MiB comparing with the SSIM, "
               f"{kib['convert nv12'] / 1024:.1f} MiB converting NV12, {kib['convert i444'] / 1024:.1f} MiB "
               f"converting I444 (target <= 64 MiB: {'met' if most <= 65536 else 'missed'}).")
    return out


PYTHON_HEADING = "### Python module (bench/python_bench.py: Debian's python3, numpy, OpenCV and scikit-image)"


def python_section(path):
    p = json.load(open(path))
    rows = [("convert, one 3840 x 2160 UYVY frame in memory", p["convert_4k_ms"],
             f"OpenCV cvtColor COLOR_YUV2RGB_UYVY ({p['opencv_threads']} threads)", p["opencv_cvtcolor_4k_ms"],
             p["opencv_cvtcolor_4k_ms"] / p["convert_4k_ms"], ">=", 1),
            ("convert, one 3840 x 2160 NV12 frame in memory", p["convert_nv12_4k_ms"],
             f"OpenCV cvtColor COLOR_YUV2RGB_NV12 ({p['opencv_threads']} threads)", p["opencv_cvtcolor_nv12_4k_ms"],
             p["opencv_cvtcolor_nv12_4k_ms"] / p["convert_nv12_4k_ms"], ">=", 1),
            ("compare(ssim=True), two 1920 x 1080 frames", p["compare_ssim_1080p_ms"],
             "scikit-image structural_similarity of their Y planes", p["skimage_ssim_y_1080p_ms"],
             p["skimage_ssim_y_1080p_ms"] / p["compare_ssim_1080p_ms"], ">=", 20),
            ("compare(ssim=True), two 1920 x 1080 frames", p["compare_ssim_1080p_ms"],
             "uyvyprobe compare --ssim, a frame pair of 20", p["uyvyprobe_compare_ssim_1080p_ms_per_frame"],
             p["compare_ssim_1080p_ms"] / p["uyvyprobe_compare_ssim_1080p_ms_per_frame"], "<=", 1.1),
            (f"compare_captures, two 3840 x 2160 captures of {p['frames_4k']} frames", p["compare_captures_4k_ms"],
             "uyvyprobe compare", p["uyvyprobe_compare_4k_ms"],
             p["compare_captures_4k_ms"] / p["uyvyprobe_compare_4k_ms"], "<=", 1.1),
            ("compare_captures(ssim=True), the same", p["compare_captures_ssim_4k_ms"],
             "uyvyprobe compare --ssim", p["uyvyprobe_compare_ssim_4k_ms"],
             p["compare_captures_ssim_4k_ms"] / p["uyvyprobe_compare_ssim_4k_ms"], "<=", 1.1)]
    out = [PYTHON_HEADING, "", "Medians of repeated runs in one process (uyvyprobe's as a process, its start "
           "included; a frame pair is its time over 20 frames):", "",
           "| call | time | beside | its time | ratio | target | |", "|---|---|---|---|---|---|---|"]
    for name, value, other, base, ratio, op, target in rows:
        met = ratio >= target if op == ">=" else ratio <= target
        out.append(f"| {name} | {value:.1f} ms | {other} | {base:.1f} ms | {ratio:.2f} | {op} {target} | "
                   f"{'met' if met else 'missed'} |")
    out.append(f"\nOf all {p['inputs']} (Y, Cb, Cr) inputs, OpenCV's cvtColor converts "
               f"{p['opencv_differs_from_converter']} otherwise than uyvy2ppm ({p['opencv_differs_on_legal_inputs']} "
               f"of the {p['legal_inputs']} legal ones; by up to {p['opencv_largest_difference']} level"
               f"{'' if p['opencv_largest_difference'] == 1 else 's'}); the "
               f"module, {p['module_differs_from_converter']}. In one NV12 frame holding every input, "
               f"cvtColor's COLOR_YUV2RGB_NV12 converts {p['nv12_opencv_differs_from_converter']} otherwise (by up "
               f"to {p['nv12_opencv_largest_difference']}); the module, {p['nv12_module_differs_from_converter']}.")
    return out


def replace_subsection(heading, lines):
    """Puts new figures under `heading` into this machine's section, leaving the rest as it stands."""
    model = cpu_description()[0]
    text = open(RESULTS).read()
    begin = text.index(f"{BEGIN}{model} -->")
    end = text.index(END, begin)
    section = text[begin:end]
    block = "\n".join(lines) + "\n\n"
    if heading in section:
        start = section.index(heading)
        stop = section.index("\n### ", start) + 1
        section = section[:start] + block + section[stop:]
    else:
        at = section.index("### Targets")
        section = section[:at] + block + section[at:]
    open(RESULTS, "w").write(text[:begin] + section + text[end:])
    print("\n".join(lines))


def main():
    work = sys.argv[1]
    t, s = medians(sys.argv[2]), medians(sys.argv[3])
    rss = dict(zip(["uyvy2ppm", "uyvy2ppm 3840 x 21600", "libyuv harness", "ffmpeg", "ImageMagick", "cat"],
                   map(int, sys.argv[4:10])))
    ir_ours, ir_harness = map(int, sys.argv[10:12])
    kernels = kernel_times(os.path.join(work, "kernels.json"), "min")
    kernel_medians = kernel_times(os.path.join(work, "kernels.json"), "median")
    pixels = 3840 * 2160
    model, vendor, flags = cpu_description()
    cores = subprocess.getoutput("nproc")

    out = [f"{BEGIN}{model} -->", f"## {model}", "",
           f"{cores} cores; SIMD flags: {' '.join(flags)}. Run on {datetime.date.today()}.", "",
           "### Row kernels (bench/kernels_bench, one 4K row of 3840 pixels hot in cache)", "",
           "Fastest of 50 repetitions, all benchmarks' repetitions interleaved at random; the medians, which "
           "carry the load that other users of the machine add, are given beside them.", "",
           "| kernel | ns per row | floor | ratio to floor | medians: ns, floor, ratio |", "|---|---|---|---|---|"]
    best = {}
    # The repetitions ran interleaved; list each family's kernels from the
    # slowest (the plain one) down.
    order = sorted(kernels, key=lambda name: (name.split("/")[0] != "convert", -kernels[name]))
    for name in order:
        ns = kernels[name]
        family, kernel = name.split("/")
        if kernel == "floor":
            continue
        floor = kernels[f"{family}/floor"]
        floor_name = "memset of the pixel row" if family == "convert" else "memcpy of the pixel row"
        median, floor_median = kernel_medians[name], kernel_medians[f"{family}/floor"]
        out.append(f"| {name} | {ns:.0f} | {floor:.0f} ({floor_name}) | {ns / floor:.2f} | "
                   f"{median:.0f}, {floor_median:.0f}, {median / floor_median:.2f} |")
        if family not in best or ns < kernels[best[family]]:
            best[family] = name

    out += ["", "### Whole program: wall time (median of three rounds' medians)", "",
            "| command | 3840 x 2160 | ratio to uyvy2ppm | 640 x 480 | ratio to uyvy2ppm |", "|---|---|---|---|---|"]
    for name in t:
        out.append(f"| {name} | {t[name]:.2f} ms | {t[name] / t['uyvy2ppm']:.2f} | {s[name]:.2f} ms | "
                   f"{s[name] / s['uyvy2ppm']:.2f} |")
    out += ["", "### Peak resident memory (3840 x 2160 unless said)", "", "| command | peak RSS |", "|---|---|"]
    out += [f"| {name} | {kib / 1024:.2f} MiB |" for name, kib in rss.items()]
    out += ["", "### Instructions (callgrind, whole process, 3840 x 2160; valgrind runs the AVX2 kernels)", "",
            "| program | instructions | per pixel |", "|---|---|---|",
            f"| uyvy2ppm | {ir_ours:,} | {ir_ours / pixels:.2f} |",
            f"| libyuv harness | {ir_harness:,} | {ir_harness / pixels:.2f} |"]

    cat_target = 1.5 if vendor == "AuthenticAMD" else 2.2
    rows = [(f"best conversion kernel ({best['convert'].split('/')[1]}) / store floor",
             kernels[best["convert"]] / kernels["convert/floor"], "<=", 1.3),
            (f"best packing kernel ({best['pack'].split('/')[1]}) / copy floor",
             kernels[best["pack"]] / kernels["pack/floor"], "<=", 1.3),
            ("4K wall time / `cat FILE`", t["uyvy2ppm"] / t["cat"], "<=", cat_target),
            ("640 x 480 wall time / `cat FILE`", s["uyvy2ppm"] / s["cat"], "<=", 1.3),
            ("4K wall time / libyuv streaming harness", t["uyvy2ppm"] / t["libyuv harness"], "<=", 0.6),
            ("ffmpeg / uyvy2ppm, 4K wall time", t["ffmpeg"] / t["uyvy2ppm"], ">=", 30),
            ("ImageMagick / uyvy2ppm, 4K wall time", t["ImageMagick"] / t["uyvy2ppm"], ">=", 60),
            ("instructions per pixel, whole process (AVX2 under callgrind)", ir_ours / pixels, "<=", 3.0),
            ("AVX2 conversion kernel / store floor", kernels["convert/avx2"] / kernels["convert/floor"], "<=",
             2.0 if vendor == "AuthenticAMD" else 3.3)]
    web = os.path.join(work, "web.json")
    if os.path.exists(web):
        out += [""] + web_section(web)
    probe = os.path.join(work, "probe.json")
    if os.path.exists(probe):
        out += [""] + probe_section(probe)
    formats = os.path.join(work, "formats.json")
    if os.path.exists(formats):
        out += [""] + formats_section(formats)
    sampling = os.path.join(work, "sampling.json")
    if os.path.exists(sampling):
        out += [""] + sampling_section(sampling)
    python = os.path.join(work, "python.json")
    if os.path.exists(python):
        out += [""] + python_section(python)
    rss_ok = max(rss["uyvy2ppm"], rss["uyvy2ppm 3840 x 21600"]) <= 4096 and \
        abs(rss["uyvy2ppm"] - rss["uyvy2ppm 3840 x 21600"]) <= 0.05 * rss["uyvy2ppm"]
    out += ["", "### Targets", "", "| figure | measured | target | |", "|---|---|---|---|"]
    out += [f"| {name} | {value:.2f} | {op} {target} | {check(value, op, target)} |" for name, value, op, target in rows]
    out.append(f"| peak RSS, 3840 x 2160 and 3840 x 21600 | {rss['uyvy2ppm'] / 1024:.2f} and "
               f"{rss['uyvy2ppm 3840 x 21600'] / 1024:.2f} MiB | <= 4 MiB, equal within 5% | "
               f"{'met' if rss_ok else 'missed'} |")
    out.append(END)
    section = "\n".join(out)

    # The other machines' sections, as the earlier runs left them.
    old = open(RESULTS).read() if os.path.exists(RESULTS) else ""
    sections = {m.group(1): m.group(0) for m in re.finditer(re.escape(BEGIN) + r"(.*?) -->.*?" + re.escape(END),
                                                            old, re.S)}
    sections[model] = section
    head = ["# Benchmark results", "",
            "Made by `make bench` (bench/run.sh, bench/report.py): one section for each CPU model the benchmark "
            "has run on, each replaced only by a run on that model. Inputs: ImageMagick's `wizard:` picture resized "
            "and encoded to UYVY by ffmpeg; files in the page cache, output to /dev/null; hyperfine runs the commands "
            "side by side, 5 warm-up runs then at least 10 runs, in three rounds.", ""]
    mca = ["## Static throughput of the SIMD kernels (llvm-mca)", "",
           "Each kernel's inner loop as GCC compiles it, modelled by the newest llvm-mca installed (bench/mca.py): "
           "the same on every machine. `skylake-avx512` stands for every Skylake-derived core, client ones "
           "included; `sapphirerapids` and `alderlake` for Golden Cove cores; LLVM models the Cortex-A72 with the "
           "Cortex-A57's model, and the in-order Cortex-A55 of many boards with its own. The targets are set on "
           "the static bound; the timeline column is llvm-mca's simulation of 200 iterations, which adds "
           "latencies, the scheduler's size and, on the A55, issue in program order.", ""]
    mca_lines = open(os.path.join(work, "mca.md")).read().splitlines()
    mca += mca_lines
    mca += [""] + NEON_HISTORY + [""] + mca_targets(mca_lines)
    body = "\n\n".join(sections[k] for k in sorted(sections))
    open(RESULTS, "w").write("\n".join(head) + "\n" + body + "\n\n" + "\n".join(mca) + "\n")

    with open(os.path.join(work, "chart.dat"), "w") as f:
        for name in t:
            f.write(f'"{name}" {t[name]:.3f}\n')
    print(section)


if __name__ == "__main__":
    if sys.argv[1] == "--web":
        replace_subsection(WEB_HEADING, web_section(sys.argv[2]))
    elif sys.argv[1] == "--probe":
        replace_subsection(PROBE_HEADING, probe_section(sys.argv[2]))
    elif sys.argv[1] == "--python":
        replace_subsection(PYTHON_HEADING, python_section(sys.argv[2]))
    elif sys.argv[1] == "--formats":
        replace_subsection(FORMATS_HEADING, formats_section(sys.argv[2]))
    elif sys.argv[1] == "--sampling":
        replace_subsection(SAMPLING_HEADING, sampling_section(sys.argv[2]))
    else:
        main()
