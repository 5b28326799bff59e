#!/usr/bin/env python3
"""How often the page's size suggestions put the right size first, over a
corpus of captures made with ffmpeg's test sources: several sources, common
and uncommon sizes, 1 to 10 frames, each file once under a name that gives
its size and once under one that does not. Prints a Markdown page.

    suggest_corpus.py <suggest_sizes_cli> [work dir] > bench/SUGGESTIONS.md

Needs ffmpeg. The suggestions come from build/check/tests/suggest_sizes_cli,
the ranking the page runs, built natively.
"""
import collections
import os
import subprocess
import sys
import tempfile

SOURCES = ["testsrc2", "mandelbrot", "life", "smptehdbars"]
COMMON = [(640, 480), (720, 576), (720, 480), (1280, 720), (1920, 1080), (1920, 1200), (352, 288)]
UNCOMMON = [(500, 340), (1000, 562), (856, 484), (296, 232), (1366, 766), (1600, 900), (400, 300), (1024, 600)]
FRAMES = range(1, 11)


def make(source, width, height, path):
    """Ten frames of the source at this size, packed 4:2:2 (Cb Y Cr Y)."""
    if os.path.exists(path):
        return
    extra = ":life_color=#c0ffc0:death_color=#203040" if source == "life" else ""
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi",
                    "-i", f"{source}=size={width}x{height}:rate=25{extra}", "-frames:v", "10",
                    "-pix_fmt", "uyvy422", "-f", "rawvideo", path], check=True)


def main():
    cli = os.path.abspath(sys.argv[1])
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="suggest-corpus-")
    os.makedirs(work, exist_ok=True)
    # (source, kind, named) -> counts
    counts = collections.defaultdict(collections.Counter)
    for source in SOURCES:
        for kind, sizes in (("common", COMMON), ("uncommon", UNCOMMON)):
            for width, height in sizes:
                whole = os.path.join(work, f"{source}_{width}x{height}.yuv")
                make(source, width, height, whole)
                with open(whole, "rb") as f:
                    data = f.read()
                frame = 2 * width * height
                for frames in FRAMES:
                    part = os.path.join(work, "part.yuv")
                    with open(part, "wb") as f:
                        f.write(data[:frames * frame])
                    for named in (False, True):
                        name = f"cap_{width}x{height}_{frames}.uyvy" if named else f"take{frames}.uyvy"
                        out = subprocess.run([cli, part, name], capture_output=True, text=True,
                                             check=True).stdout.split()
                        guess = "guess" in out
                        sizes_listed = [s for s in out if s != "guess"]
                        right = f"{width}x{height}"
                        c = counts[(source, kind, named)]
                        c["files"] += 1
                        c["first"] += bool(sizes_listed) and sizes_listed[0] == right
                        c["top3"] += right in sizes_listed[:3]
                        c["guess"] += guess
                        c["wrong unmarked"] += bool(sizes_listed) and sizes_listed[0] != right and not guess
                        if sizes_listed[:1] != [right] and os.environ.get("VERBOSE"):
                            print(f"{source} {right} x{frames} {name}: {' '.join(out)}", file=sys.stderr)
    print("# Frame-size suggestions over a corpus\n")
    print("Made by `bench/suggest_corpus.py build/check/tests/suggest_sizes_cli > bench/SUGGESTIONS.md`: "
          f"ffmpeg's test sources {', '.join(SOURCES)}, each at {len(COMMON)} common sizes "
          f"({', '.join(f'{w}x{h}' for w, h in COMMON)}) and {len(UNCOMMON)} uncommon ones "
          f"({', '.join(f'{w}x{h}' for w, h in UNCOMMON)}), with 1 to 10 frames, each file ranked once under a "
          "name that gives its size (`cap_WxH_N.uyvy`) and once under one that does not (`takeN.uyvy`). "
          "`life` is a cellular automaton: noise, in which the content can tell nothing. "
          "`smptehdbars` has identical rows in each band and identical frames.\n")
    print("| source | sizes | name | files | right size first | in the first three | said to be a guess | "
          "wrong first, not said to be a guess |")
    print("|---|---|---|---|---|---|---|---|")
    total = collections.Counter()
    for (source, kind, named), c in counts.items():
        total.update(c)
        print(f"| {source} | {kind} | {'with size' if named else 'without'} | {c['files']} | {c['first']} | "
              f"{c['top3']} | {c['guess']} | {c['wrong unmarked']} |")
    print(f"| all | | | {total['files']} | {total['first']} | {total['top3']} | {total['guess']} | "
          f"{total['wrong unmarked']} |")


if __name__ == "__main__":
    main()
