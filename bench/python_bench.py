#!/usr/bin/python3
"""The Python module side by side with its peers and with uyvyprobe:
  - convert of a 4K UYVY frame in memory, against OpenCV's cvtColor
    (COLOR_YUV2RGB_UYVY) on the same array;
  - of all 2^24 (Y, Cb, Cr) inputs, how many OpenCV converts otherwise
    than the converter (uyvy2ppm itself, on a frame holding every input
    once), and how many the module does;
  - convert of a 4K NV12 frame in memory, against cvtColor
    (COLOR_YUV2RGB_NV12); of all 2^24 inputs in one NV12 frame, how many
    OpenCV converts otherwise than the module's UYVY conversion, which the
    converter holds, and how many the module's NV12 conversion does;
  - compare(ssim=True) of two 1080p frames, against scikit-image's
    structural_similarity on their Y planes and uyvyprobe compare --ssim's
    own time per frame pair;
  - compare_captures over two 4K captures, against uyvyprobe compare.
Prints one JSON object; medians of repeated runs.
  python_bench.py <directory of uyvy2ppm and uyvyprobe> <scratch directory>"""
import json
import os
import statistics
import subprocess
import sys
import time

import numpy

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(top, "build", "python"))
import uyvy2ppm  # noqa: E402

programs, scratch = sys.argv[1], sys.argv[2]


def timed(call, repeats):
    """The median of `repeats` runs of call(), in milliseconds."""
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        call()
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


def noise_frames(width, height, frames, seed):
    """UYVY frames of a picture with noise, each a little moved."""
    rng = numpy.random.default_rng(seed)
    base = rng.integers(16, 236, size=2 * width * height, dtype=numpy.uint8)
    out = []
    for n in range(frames):
        frame = numpy.roll(base, 4 * n)
        noise = rng.integers(-3, 4, size=frame.size)
        out.append(numpy.clip(frame.astype(int) + noise, 0, 255).astype(numpy.uint8).tobytes())
    return out


def cpu():
    for line in open("/proc/cpuinfo"):
        if line.startswith("model name"):
            return line.split(":", 1)[1].strip()
    return "?"


result = {"cpu": cpu(), "cores": os.cpu_count()}

# convert, 4K, in memory.
import cv2  # noqa: E402
width, height = 3840, 2160
frame = noise_frames(width, height, 1, 1)[0]
array = numpy.frombuffer(frame, numpy.uint8).reshape(height, width, 2)
result["convert_4k_ms"] = timed(lambda: uyvy2ppm.convert(frame, width, height), 30)
result["opencv_cvtcolor_4k_ms"] = timed(lambda: cv2.cvtColor(array, cv2.COLOR_YUV2RGB_UYVY), 30)
result["opencv_threads"] = cv2.getNumThreads()

# Every (Y, Cb, Cr) once: a pair a (Cb, Cr), Y the same in both pixels.
y, cb, cr = numpy.meshgrid(numpy.arange(256), numpy.arange(256), numpy.arange(256), indexing="ij")
pairs = numpy.stack([cb.ravel(), y.ravel(), cr.ravel(), y.ravel()], axis=1).astype(numpy.uint8)
every = pairs.tobytes()
ew, eh = 4096, 8192  # 2^24 pairs
path = os.path.join(scratch, "every_4096x8192.uyvy")
with open(path, "wb") as out:
    out.write(every)
converter = subprocess.run([os.path.join(programs, "uyvy2ppm"), str(ew), str(eh), path], capture_output=True,
                           check=True).stdout
converter = numpy.frombuffer(converter[-3 * ew * eh:], numpy.uint8).reshape(-1, 2, 3)[:, 0]
ours = uyvy2ppm.convert(every, ew, eh).reshape(-1, 2, 3)[:, 0]
theirs = cv2.cvtColor(numpy.frombuffer(every, numpy.uint8).reshape(eh, ew, 2),
                      cv2.COLOR_YUV2RGB_UYVY).reshape(-1, 2, 3)[:, 0]
os.remove(path)
result["inputs"] = 1 << 24
result["module_differs_from_converter"] = int(numpy.any(ours != converter, axis=1).sum())
opencv_differs = numpy.any(theirs != converter, axis=1)
result["opencv_differs_from_converter"] = int(opencv_differs.sum())
legal = ((y.ravel() >= 16) & (y.ravel() <= 235) & (cb.ravel() >= 16) & (cb.ravel() <= 240) &
         (cr.ravel() >= 16) & (cr.ravel() <= 240))
result["opencv_differs_on_legal_inputs"] = int((opencv_differs & legal).sum())
result["legal_inputs"] = int(legal.sum())
result["opencv_largest_difference"] = int(numpy.abs(theirs.astype(int) - converter.astype(int)).max())

# NV12, 4K, in memory: the Y plane, then Cb Cr pairs, a pair to a square of
# four pixels.
y_plane = numpy.frombuffer(frame, numpy.uint8)[1::2].reshape(height, width)
chroma = numpy.frombuffer(frame, numpy.uint8)[0::2].reshape(height, width)[0::2]
nv12 = numpy.concatenate([y_plane.ravel(), chroma.ravel()]).reshape(height * 3 // 2, width)
result["convert_nv12_4k_ms"] = timed(lambda: uyvy2ppm.convert(nv12, width, height, format="nv12"), 30)
result["opencv_cvtcolor_nv12_4k_ms"] = timed(lambda: cv2.cvtColor(nv12, cv2.COLOR_YUV2RGB_NV12), 30)

# Every (Y, Cb, Cr) once in a 4096 x 4096 NV12 frame: each (Cb, Cr) covers 64
# squares, whose four pixels take Y 4k .. 4k + 3.
side = 4096
square = numpy.arange(side // 2 * side // 2)  # the squares, row by row
pair, k = square // 64, square % 64
cb_of, cr_of = (pair >> 8).astype(numpy.uint8), (pair & 255).astype(numpy.uint8)
y_square = (4 * k[:, None] + numpy.arange(4)).astype(numpy.uint8)  # top left, top right, bottom left, bottom right
squares = y_square.reshape(side // 2, side // 2, 2, 2).transpose(0, 2, 1, 3).reshape(side, side)
nv12_every = numpy.concatenate([squares.ravel(), numpy.stack([cb_of, cr_of], 1).ravel()]).reshape(side * 3 // 2, side)
module_nv12 = uyvy2ppm.convert(nv12_every, side, side, format="nv12")
cb_full = numpy.repeat(cb_of.reshape(side // 2, side // 2), 2, 0)
cr_full = numpy.repeat(cr_of.reshape(side // 2, side // 2), 2, 0)
uyvy_every = numpy.stack([cb_full, squares[:, 0::2], cr_full, squares[:, 1::2]], -1)
module_uyvy = uyvy2ppm.convert(uyvy_every, side, side)
opencv_nv12 = cv2.cvtColor(nv12_every, cv2.COLOR_YUV2RGB_NV12)
result["nv12_module_differs_from_converter"] = int(numpy.any(module_nv12 != module_uyvy, axis=2).sum())
result["nv12_opencv_differs_from_converter"] = int(numpy.any(opencv_nv12 != module_uyvy, axis=2).sum())
result["nv12_opencv_largest_difference"] = int(numpy.abs(opencv_nv12.astype(int) - module_uyvy.astype(int)).max())

# compare with SSIM, 1080p, against scikit-image and uyvyprobe.
from skimage.metrics import structural_similarity  # noqa: E402
width, height, frames = 1920, 1080, 20
a, b = noise_frames(width, height, frames, 2), noise_frames(width, height, frames, 3)
ya = numpy.frombuffer(a[0], numpy.uint8)[1::2].reshape(height, width)
yb = numpy.frombuffer(b[0], numpy.uint8)[1::2].reshape(height, width)
result["compare_ssim_1080p_ms"] = timed(lambda: uyvy2ppm.compare(a[0], b[0], width, height, ssim=True), 20)
result["skimage_ssim_y_1080p_ms"] = timed(lambda: structural_similarity(ya, yb, data_range=255), 5)
paths = []
for name, frames_of in (("a", a), ("b", b)):
    paths.append(os.path.join(scratch, f"{name}_1920x1080.uyvy"))
    with open(paths[-1], "wb") as out:
        out.write(b"".join(frames_of))
probe = os.path.join(programs, "uyvyprobe")
run_probe = lambda *args: subprocess.run([probe, *args], stdout=subprocess.DEVNULL, check=False)  # noqa: E731
result["uyvyprobe_compare_ssim_1080p_ms_per_frame"] = timed(
    lambda: run_probe("compare", "--json", "--ssim", str(width), str(height), *paths), 5) / frames
result["compare_captures_ssim_1080p_ms_per_frame"] = timed(
    lambda: list(uyvy2ppm.compare_captures(*paths, width, height, ssim=True)), 5) / frames
for p in paths:
    os.remove(p)

# compare_captures over two 4K captures, against uyvyprobe compare.
width, height, frames = 3840, 2160, 20
paths = []
for name, seed in (("a", 4), ("b", 5)):
    paths.append(os.path.join(scratch, f"{name}_3840x2160.uyvy"))
    with open(paths[-1], "wb") as out:
        for f in noise_frames(width, height, frames, seed):
            out.write(f)
result["frames_4k"] = frames
result["uyvyprobe_compare_4k_ms"] = timed(lambda: run_probe("compare", "--json", str(width), str(height), *paths), 5)
result["compare_captures_4k_ms"] = timed(lambda: list(uyvy2ppm.compare_captures(*paths, width, height)), 5)
result["uyvyprobe_compare_ssim_4k_ms"] = timed(
    lambda: run_probe("compare", "--json", "--ssim", str(width), str(height), *paths), 3)
result["compare_captures_ssim_4k_ms"] = timed(
    lambda: list(uyvy2ppm.compare_captures(*paths, width, height, ssim=True)), 3)
for p in paths:
    os.remove(p)
print(json.dumps(result))
