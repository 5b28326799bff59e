#!/usr/bin/env python3
"""How the page's byte-order diagnosis answers over a corpus: ffmpeg's test
sources at several sizes and moments, and the bundled samples, each as
UYVY (Cb Y Cr Y, uyvy2ppm's order) and as YUYV (Y Cb Y Cr); and content
that cannot tell (flat grey, black, white, random bytes) in both. Prints a
Markdown page.

    byte_order_corpus.py <byte_order_cli> [work dir] > bench/BYTE_ORDER.md

Needs ffmpeg. The answers come from build/check/tests/byte_order_cli, the
diagnosis the page runs, built natively.
"""
import collections
import os
import subprocess
import sys
import tempfile

SOURCES = ["testsrc", "testsrc2", "smptebars", "smptehdbars", "pal75bars", "pal100bars", "rgbtestsrc",
           "yuvtestsrc", "colorspectrum", "gradients", "mandelbrot", "sierpinski", "cellauto", "life"]
SIZES = [(320, 240), (640, 480), (720, 576), (1280, 720), (1920, 1080)]
MOMENTS = [0, 1.5, 4]
EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples")


def ffmpeg_frame(source, width, height, moment, pix_fmt, path):
    if not os.path.exists(path):
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi",
                        "-i", f"{source}=size={width}x{height}:rate=25", "-ss", str(moment), "-frames:v", "1",
                        "-f", "rawvideo", "-pix_fmt", pix_fmt, path], check=True)


def diagnose(cli, path, width, height):
    return subprocess.run([cli, path, str(width), str(height)], capture_output=True, text=True,
                          check=True).stdout.strip()


def main():
    cli = os.path.abspath(sys.argv[1])
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="byte-order-")
    os.makedirs(work, exist_ok=True)
    answers = collections.defaultdict(collections.Counter)  # (kind, order) -> answers
    for source in SOURCES:
        for width, height in SIZES:
            for moment in MOMENTS:
                for order, pix_fmt in (("UYVY", "uyvy422"), ("YUYV", "yuyv422")):
                    path = os.path.join(work, f"{source}_{width}x{height}_{moment}.{pix_fmt}")
                    ffmpeg_frame(source, width, height, moment, pix_fmt, path)
                    answers[(source, order)][diagnose(cli, path, width, height)] += 1
    for name, width, height in (("colorbars_720x480.uyvy", 720, 480), ("wizard_480x640.uyvy", 480, 640)):
        data = open(os.path.join(EXAMPLES, name), "rb").read()
        swapped = bytearray(data)
        swapped[0::2], swapped[1::2] = data[1::2], data[0::2]
        for order, content in (("UYVY", data), ("YUYV", bytes(swapped))):
            path = os.path.join(work, f"{name}.{order}")
            open(path, "wb").write(content)
            answers[(name, order)][diagnose(cli, path, width, height)] += 1
    for width, height in SIZES:
        frame = 2 * width * height
        for kind, content in (("flat grey", bytes([128]) * frame), ("black", bytes([128, 16]) * (frame // 2)),
                              ("white", bytes([128, 235]) * (frame // 2)), ("random bytes", os.urandom(frame))):
            for order, data in (("UYVY", content), ("YUYV", content[1:] + content[:1])):
                path = os.path.join(work, f"{kind.replace(' ', '_')}_{width}x{height}.{order}")
                open(path, "wb").write(data)
                answers[(kind, order)][diagnose(cli, path, width, height)] += 1

    right = {"UYVY": "cb-y-cr-y", "YUYV": "y-first"}
    print("# Byte-order diagnosis over a corpus\n")
    print("Made by `bench/byte_order_corpus.py` with ffmpeg's test sources (one frame at each of "
          f"{len(MOMENTS)} moments, at {', '.join(f'{w}x{h}' for w, h in SIZES)}), the bundled samples, and "
          "content that cannot tell; each as UYVY (Cb Y Cr Y) and as YUYV (Y Cb Y Cr). An answer is right when "
          "it names the file's order, wrong when it names the other one.\n")
    print("| content | order | files | right | unknown | wrong |")
    print("|---|---|---|---|---|---|")
    totals = collections.Counter()
    for (kind, order), counts in answers.items():
        files = sum(counts.values())
        wrong_answer = right["YUYV" if order == "UYVY" else "UYVY"]
        print(f"| {kind} | {order} | {files} | {counts[right[order]]} | {counts['unknown']} | {counts[wrong_answer]} |")
        totals[(order, "files")] += files
        totals[(order, "right")] += counts[right[order]]
        totals[(order, "wrong")] += counts[wrong_answer]
    print()
    for order in ("UYVY", "YUYV"):
        print(f"- {order}: {totals[(order, 'files')]} files, {totals[(order, 'right')]} right, "
              f"{totals[(order, 'wrong')]} wrong.")


if __name__ == "__main__":
    main()
