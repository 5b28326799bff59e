"""The Python module against the other faces: its pixels are uyvy2ppm's and
uyvyprobe convert's, its dicts uyvyprobe's JSON lines, its errors the
library's messages."""
import mmap
import os
import subprocess
import sys
import threading

import numpy
import pytest

import uyvy2ppm
from conftest import (FORMATS_10, FORMATS_8, examples, pack, planar, ppm_array, probe, probe_ppm, programs, run)

COLORBARS = os.path.join(examples, "colorbars_720x480.uyvy")


def test_converts_as_the_converter_does():
    for name in sorted(os.listdir(examples)):
        if not name.endswith(".uyvy"):
            continue
        width, height = map(int, name.rsplit("_", 1)[1].split(".")[0].split("x"))
        path = os.path.join(examples, name)
        want = ppm_array(run(os.path.join(programs, "uyvy2ppm"), str(width), str(height), path))
        got = uyvy2ppm.convert(open(path, "rb").read(), width, height)
        assert got.dtype == numpy.uint8 and got.shape == (height, width, 3)
        numpy.testing.assert_array_equal(got, want, err_msg=name)


@pytest.mark.parametrize("fmt", FORMATS_8 + FORMATS_10)
def test_every_format_converts_as_uyvyprobe_at_both_depths_and_matrices(fmt, capture_of):
    # 640 wide: v210's rows end in a partial group; a padded stride and a
    # frame header besides.
    width, height = 640, 6
    depth = 10 if fmt in FORMATS_10 else 8
    frame = pack(fmt, width, height, planar(width, height, depth))
    path = capture_of(f"cap.{fmt}", frame)
    for out_depth in (8, 16):
        for matrix in ("601", "709"):
            got = uyvy2ppm.convert(frame, width, height, format=fmt, matrix=matrix, depth=out_depth)
            want = probe_ppm("--format", fmt, "--matrix", matrix, "--depth", out_depth, width, height, path)
            assert got.dtype == (numpy.uint16 if out_depth == 16 else numpy.uint8)
            numpy.testing.assert_array_equal(got, want, err_msg=f"{fmt} {matrix} {out_depth}")
    natural = len(frame) // height if fmt not in ("nv16", "i422", "p210", "i422p10") else None
    if natural is not None:
        stride = natural + 64
        padded = pack(fmt, width, height, planar(width, height, depth), stride)
        numpy.testing.assert_array_equal(
            uyvy2ppm.convert(padded, width, height, format=fmt, stride=stride),
            uyvy2ppm.convert(frame, width, height, format=fmt), err_msg=f"{fmt} padded")


def test_planes_are_the_frames_codes():
    width, height = 64, 4
    for fmt in ("yuy2", "p210", "uyvp"):
        depth = 10 if fmt in FORMATS_10 else 8
        data = planar(width, height, depth)
        y, cb, cr = uyvy2ppm.planes(pack(fmt, width, height, data), width, height, format=fmt)
        codes = numpy.frombuffer(data, numpy.uint8 if depth == 8 else "<u2")
        n = width * height
        assert y.dtype == (numpy.uint8 if depth == 8 else numpy.uint16)
        numpy.testing.assert_array_equal(y.ravel(), codes[:n])
        numpy.testing.assert_array_equal(cb.ravel(), codes[n:n + n // 2])
        numpy.testing.assert_array_equal(cr.ravel(), codes[n + n // 2:])


def test_reads_every_kind_of_buffer_in_place():
    data = open(COLORBARS, "rb").read()
    want = uyvy2ppm.convert(data, 720, 480)
    array = numpy.frombuffer(data, numpy.uint8)
    with open(COLORBARS, "rb") as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as mapped:
        kinds = {"bytearray": bytearray(data), "memoryview": memoryview(data), "read-only array": array,
                 "2-D array": array.reshape(480, 1440), "uint16 array": array.view(numpy.uint16),
                 "mmap": mapped}
        for kind, buffer in kinds.items():
            numpy.testing.assert_array_equal(uyvy2ppm.convert(buffer, 720, 480), want, err_msg=kind)
    assert not array.flags.writeable


def test_rows_apart_in_an_array_are_read_at_their_stride():
    data = open(COLORBARS, "rb").read()
    padded = numpy.zeros((480, 1440 + 96), numpy.uint8)
    padded[:, :1440] = numpy.frombuffer(data, numpy.uint8).reshape(480, 1440)
    want = uyvy2ppm.convert(data, 720, 480)
    numpy.testing.assert_array_equal(uyvy2ppm.convert(padded[:, :1440], 720, 480), want)
    numpy.testing.assert_array_equal(uyvy2ppm.convert(padded, 720, 480, stride=1536), want)
    assert uyvy2ppm.compare(padded[:, :1440], data, 720, 480)["differing_pixels"] == 0
    # B of A's format by another of its names takes A's stride.
    assert uyvy2ppm.compare(padded.tobytes(), padded.tobytes(), 720, 480, format="2vuy", format_b="uyvy",
                            stride=1536)["differing_pixels"] == 0


# Each wrong input, and the message it raises: the library's, as uyvyprobe
# gives it where uyvyprobe can be asked the same.
FRAME = bytes(720 * 480 * 2)
WRONG = [
    ("short buffer", lambda: uyvy2ppm.convert(FRAME[:1000], 720, 480), ValueError,
     "short input: the buffer ended after 1000 of 691200 bytes (720 x 480 x 2)"),
    ("short v210", lambda: uyvy2ppm.convert(FRAME[:1000], 720, 480, format="v210"), ValueError,
     "short input: the buffer ended after 1000 of 921600 bytes (720 x 480, v210)"),
    ("odd width", lambda: uyvy2ppm.convert(FRAME, 721, 480), ValueError, "odd"),
    ("unknown format", lambda: uyvy2ppm.convert(FRAME, 720, 480, format="nv13"), ValueError,
     "unknown format 'nv13': the formats are uyvy, yuy2, yvyu"),
    ("matrix", lambda: uyvy2ppm.convert(FRAME, 720, 480, matrix="2020"), ValueError,
     "matrix takes 601 or 709: not '2020'"),
    ("depth", lambda: uyvy2ppm.convert(FRAME, 720, 480, depth=10), ValueError, "depth takes 8 or 16: not 10"),
    ("narrow stride", lambda: uyvy2ppm.convert(FRAME, 720, 480, stride=1000), ValueError,
     "a stride of 1000 bytes is less than"),
    ("columns apart", lambda: uyvy2ppm.convert(numpy.zeros((1440, 480), numpy.uint8).T, 720, 480), ValueError,
     "is not a frame: its bytes must be contiguous"),
    ("rows apart and another stride", lambda: uyvy2ppm.convert(
        numpy.zeros((480, 1600), numpy.uint8)[:, :1440], 720, 480, stride=1536), ValueError,
     "the array's rows lie 1600 bytes apart, not the stride of 1536"),
    ("rows apart, too short", lambda: uyvy2ppm.convert(numpy.zeros((480, 1600), numpy.uint8)[:, :1000], 720, 480),
     ValueError, "the array's rows hold 1000 bytes, fewer than a row's 1440"),
    ("planar rows apart", lambda: uyvy2ppm.convert(
        numpy.zeros((960, 800), numpy.uint8)[:, :720], 720, 480, format="nv16"), ValueError,
     "a planar frame (nv16) is read from contiguous bytes"),
    ("not a buffer", lambda: uyvy2ppm.convert("frame", 720, 480), TypeError, "buffer protocol"),
    ("region outside", lambda: uyvy2ppm.stats(FRAME, 720, 480, region=(800, 0, 4, 4)), ValueError,
     "the region lies outside the frame"),
    ("no file", lambda: uyvy2ppm.open_capture("/nonexistent/cap.uyvy", 720, 480), OSError,
     "cannot open /nonexistent/cap.uyvy: No such file or directory"),
    ("no size, no header", lambda: uyvy2ppm.open_capture(COLORBARS), ValueError,
     "is not a YUV4MPEG2 stream"),
]


@pytest.mark.parametrize("case", WRONG, ids=[c[0] for c in WRONG])
def test_wrong_input_raises_with_the_librarys_message(case):
    _, call, kind, message = case
    with pytest.raises(kind) as raised:
        call()
    assert message in str(raised.value)


def test_the_messages_are_uyvyprobes(capture_of):
    path = capture_of("short.uyvy", FRAME[:1000])
    for args, call in [((721, 480), lambda: uyvy2ppm.convert(FRAME, 721, 480)),
                       (("--format", "nv13", 720, 480), lambda: uyvy2ppm.convert(FRAME, 720, 480, format="nv13"))]:
        done = subprocess.run([os.path.join(programs, "uyvyprobe"), "convert", *map(str, args), path],
                              capture_output=True, text=True)
        with pytest.raises(ValueError) as raised:
            call()
        assert done.stderr.splitlines()[0] == f"uyvyprobe: {raised.value}"


def test_formats_lists_every_format_the_library_names():
    with pytest.raises(ValueError) as raised:
        uyvy2ppm.convert(FRAME, 720, 480, format="nv13")
    assert str(raised.value) == "unknown format 'nv13': the formats are " + ", ".join(uyvy2ppm.formats)


def test_captures_of_two_sizes_are_refused_as_uyvyprobe_refuses_them(capture_of):
    a = capture_of("a.y4m", b"YUV4MPEG2 W64 H4 C422\nFRAME\n" + bytes(2 * 64 * 4))
    b = capture_of("b.y4m", b"YUV4MPEG2 W32 H4 C422\nFRAME\n" + bytes(2 * 32 * 4))
    done = subprocess.run([os.path.join(programs, "uyvyprobe"), "compare", a, b], capture_output=True, text=True)
    with pytest.raises(ValueError) as raised:
        uyvy2ppm.compare_captures(a, b)
    assert str(raised.value) == f"{a} is 64 x 4, {b} 32 x 4: frames of one size compare"
    assert done.stderr.splitlines()[0] == f"uyvyprobe: {raised.value}"


def test_a_short_frame_asked_for_is_drawn_as_the_converter_draws_it(capture_of):
    data = open(COLORBARS, "rb").read()[:300001]
    path = capture_of("short.uyvy", data)
    want = ppm_array(run(os.path.join(programs, "uyvy2ppm"), "720", "480", path))
    numpy.testing.assert_array_equal(uyvy2ppm.convert(data, 720, 480, short_frame=True), want)


def test_compare_and_stats_are_uyvyprobes_lines(capture_of):
    # 130 rows: the frame is compared in parts on every core, split off
    # SSIM's grid of 4 rows.
    width, height = 1280, 130
    a10 = planar(width, height, 10, seed=2)
    b10 = bytearray(a10)
    b10[100:4000] = planar(width, height, 10, seed=3)[100:4000]
    b10[-9000:-5000] = planar(width, height, 10, seed=6)[-9000:-5000]
    cases = [("uyvy", "uyvy", planar(width, height, 8, seed=2), planar(width, height, 8, seed=4)),
             ("v210", "p210", a10, bytes(b10)), ("yuy2", "v210", planar(width, height, 8, seed=5), a10)]
    for fa, fb, da, db in cases:
        a = pack(fa, width, height, da)
        b = pack(fb, width, height, db)
        pa, pb = capture_of(f"a.{fa}", a), capture_of(f"b.{fb}", b)
        for ssim in (False, True):
            for region, options in ((None, []), ((16, 2, 100, 5), ["--region", "16,2,100,5"])):
                for matrix in ("601", "709"):
                    args = ["compare", "--json", "--format", fa, "--format-b", fb, "--matrix", matrix, *options]
                    if ssim:
                        args.append("--ssim")
                    want = probe(*args, width, height, pa, pb)[0]
                    got = uyvy2ppm.compare(a, b, width, height, format=fa, format_b=fb, ssim=ssim, region=region,
                                           matrix=matrix)
                    assert got == want, (fa, fb, ssim, region, matrix)
        for region, options in ((None, []), ((16, 2, 100, 5), ["--region", "16,2,100,5"])):
            want = probe("stats", "--json", "--format", fa, *options, width, height, pa)[0]
            assert uyvy2ppm.stats(a, width, height, format=fa, region=region) == want


def test_a_capture_reads_its_frames_from_the_file(capture_of):
    width, height, frames = 1280, 4, 3
    data = planar(width, height, 10, frames=frames, seed=7)
    stride = 3584  # v210's 1280 wide rows are 3456 bytes; 128 more
    packed = pack("v210", width, height, data, stride, 16, 100)
    path = capture_of("cap.v210", packed + b"H" * 16 + b"x" * 10)  # a last frame cut short
    with uyvy2ppm.open_capture(path, width, height, format="v210", stride=stride, frame_header=16,
                               file_header=100) as c:
        assert (len(c), c.format, c.depth, c.frame_bytes, c.whole_frames) == (4, "v210", 10, stride * height, False)
        for n in range(frames):
            start = 100 + 16 * (n + 1) + n * stride * height
            assert c[n].tobytes() == packed[start:start + stride * height]
            assert not c[n].flags.writeable
            want = probe_ppm("--format", "v210", "--stride", stride, "--frame-header", 16, "--file-header", 100,
                             "--frames", f"{n + 1}:{n + 1}", width, height, path)
            numpy.testing.assert_array_equal(c.convert(n), want)
            y = c.planes(n)[0]
            codes = numpy.frombuffer(data, "<u2")[2 * width * height * n:][:width * height]
            numpy.testing.assert_array_equal(y.ravel(), codes)
            want_stats = probe("stats", "--json", "--format", "v210", "--stride", stride, "--frame-header", 16,
                               "--file-header", 100, "--frames", f"{n + 1}:{n + 1}", width, height, path)[0]
            assert c.stats(n) == want_stats
        assert c[-2].tobytes() == c[frames - 1].tobytes()
        assert [f.tobytes() for f in c][:frames] == [c[n].tobytes() for n in range(frames)]
        with pytest.raises(IndexError):
            c[4]


def test_a_yuv4mpeg2_stream_opens_at_its_headers_size(capture_of):
    width, height = 64, 4
    frames = [planar(width, height, 8, seed=s) for s in (1, 2)]
    path = capture_of("cap.y4m", b"YUV4MPEG2 W64 H4 F25:1 C422\n" + b"".join(b"FRAME\n" + f for f in frames))
    c = uyvy2ppm.open_capture(path)
    assert (len(c), c.width, c.height, c.format) == (2, 64, 4, "i422")
    assert c[1].tobytes() == frames[1]
    numpy.testing.assert_array_equal(c.convert(1), probe_ppm("--frames", "2:2", path))


def test_compare_captures_gives_uyvyprobes_lines_and_summary(capture_of):
    width, height = 640, 6
    a = capture_of("a.uyvy", pack("uyvy", width, height, planar(width, height, 8, frames=5, seed=1)))
    b = capture_of("b.p210", pack("p210", width, height, planar(width, height, 10, frames=4, seed=2)))
    for options, kwargs in [([], {}), (["--ssim", "--offset", "1"], {"ssim": True, "offset": 1}),
                            (["--frames", "2:3", "--region", "8,1,64,4"], {"frames": (2, 3), "region": (8, 1, 64, 4)})]:
        want = probe("compare", "--json", "--format-b", "p210", *options, width, height, a, b)
        compared = uyvy2ppm.compare_captures(a, b, width, height, format_b="p210", **kwargs)
        assert compared.summary is None
        assert list(compared) == want[:-1], options
        assert compared.summary == want[-1]["summary"], options


def test_compare_captures_may_be_left_before_its_end(capture_of):
    width, height = 640, 480
    a = capture_of("a.uyvy", bytes(2 * width * height) * 40)
    compared = uyvy2ppm.compare_captures(a, a, width, height, ssim=True)
    assert next(compared)["frame"] == 1
    del compared  # the comparison's thread ends with it


def test_suggest_sizes_is_uyvyprobes(capture_of):
    path = capture_of("take_1280x960.raw", pack("v210", 1280, 960, planar(1280, 960, 10)))
    assert uyvy2ppm.suggest_sizes(path) == probe("sizes", "--json", path)[0]
    assert uyvy2ppm.suggest_sizes(path)["sizes"][0]["format"] == "v210"


def test_eight_threads_at_once_give_one_threads_results():
    width, height = 1920, 130
    frames = [(pack("v210", width, height, planar(width, height, 10, seed=s)),
               pack("v210", width, height, planar(width, height, 10, seed=s + 1))) for s in range(8)]
    alone = [(uyvy2ppm.convert(a, width, height, format="v210", depth=16),
              uyvy2ppm.compare(a, b, width, height, format="v210", ssim=True)) for a, b in frames]
    results = [None] * 8

    def work(i):
        results[i] = [(uyvy2ppm.convert(a, width, height, format="v210", depth=16),
                       uyvy2ppm.compare(a, b, width, height, format="v210", ssim=True)) for a, b in frames]

    threads = [threading.Thread(target=work, args=(i,)) for i in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for got in results:
        for (pixels, figures), (want_pixels, want_figures) in zip(got, alone):
            numpy.testing.assert_array_equal(pixels, want_pixels)
            assert figures == want_figures


def test_other_threads_run_while_a_call_works(capture_of):
    # With a switch interval of a minute no thread takes the GIL from
    # another: the waiting thread resumes while the call still works only
    # where the call let the GIL go. Each call takes tens of milliseconds
    # or more; the waiting thread needs a wake-up.
    width, height = 7680, 4320
    a = numpy.random.default_rng(1).integers(16, 236, size=2 * width * height, dtype=numpy.uint8)
    b = numpy.roll(a, 2)
    path_a = capture_of("gil_a.uyvy", a.tobytes()[:2 * 3840 * 2160] * 3)
    path_b = capture_of("gil_b.uyvy", b.tobytes()[:2 * 3840 * 2160] * 3)
    calls = {"convert": lambda: uyvy2ppm.convert(a, width, height),
             "compare": lambda: uyvy2ppm.compare(a, b, width, height, ssim=True),
             "compare_captures": lambda: list(uyvy2ppm.compare_captures(path_a, path_b, 3840, 2160, ssim=True))}
    interval = sys.getswitchinterval()
    try:
        sys.setswitchinterval(60)
        for name, call in calls.items():
            started, state = threading.Event(), {"done": False}

            def work():
                started.set()
                call()
                state["done"] = True

            worker = threading.Thread(target=work)
            worker.start()
            started.wait()
            done_when_resumed = state["done"]
            worker.join()
            assert not done_when_resumed, f"{name} kept the GIL"
    finally:
        sys.setswitchinterval(interval)


def test_help_says_what_each_argument_is():
    for function, words in ((uyvy2ppm.convert, ["stride", "matrix", "depth", "buffer protocol"]),
                            (uyvy2ppm.compare_captures, ["offset", ".summary"]),
                            (uyvy2ppm.open_capture, ["YUV4MPEG2"])):
        for word in words:
            assert word in function.__doc__, (function.__name__, word)
    assert uyvy2ppm.__version__ == run(os.path.join(programs, "uyvy2ppm"), "--version").decode().split()[1]


# The formats beyond 4:2:2: their chroma's (horizontal, vertical) shifts,
# None for grey, and depth.
OTHER_SAMPLINGS = {
    "i420": ((1, 1), 8), "yv12": ((1, 1), 8), "nv12": ((1, 1), 8), "nv21": ((1, 1), 8),
    "i420p10": ((1, 1), 10), "p010": ((1, 1), 10), "i444": ((0, 0), 8), "nv24": ((0, 0), 8),
    "i444p10": ((0, 0), 10), "p410": ((0, 0), 10), "v410": ((0, 0), 10), "v308": ((0, 0), 8),
    "ayuv": ((0, 0), 8), "gray": (None, 8), "gray10": (None, 10),
}


def planes_at(width, height, shifts, depth, seed=2):
    """Random Y, Cb and Cr planes at a sampling (None: Y only), the extremes
    among them."""
    rng = numpy.random.default_rng(seed)
    top_code = (1 << depth) - 1
    dtype = numpy.uint8 if depth == 8 else numpy.uint16
    y = rng.integers(0, top_code + 1, size=(height, width)).astype(dtype)
    y.ravel()[:4] = [0, 3, top_code - 3, top_code]
    if shifts is None:
        return y, None, None
    chroma = (-(-height >> shifts[1]), -(-width >> shifts[0]))
    return (y, rng.integers(0, top_code + 1, size=chroma).astype(dtype),
            rng.integers(0, top_code + 1, size=chroma).astype(dtype))


@pytest.mark.parametrize("fmt", sorted(OTHER_SAMPLINGS))
def test_formats_of_every_sampling_convert_as_uyvyprobe_and_give_their_planes(fmt, capture_of):
    shifts, depth = OTHER_SAMPLINGS[fmt]
    # Odd sizes where the sampling takes them.
    width, height = (64, 6) if shifts == (1, 1) else (63, 5)
    y, cb, cr = planes_at(width, height, shifts, depth)
    little = [p.astype("<u2") if depth == 10 else p for p in (y, cb, cr) if p is not None]
    frame = pack(fmt, width, height, b"".join(p.tobytes() for p in little))
    path = capture_of(f"cap.{fmt}", frame)
    for out_depth in (8, 16):
        got = uyvy2ppm.convert(frame, width, height, format=fmt, depth=out_depth)
        numpy.testing.assert_array_equal(got, probe_ppm("--format", fmt, "--depth", out_depth, width, height, path),
                                         err_msg=f"{fmt} {out_depth}")
    got = uyvy2ppm.planes(frame, width, height, format=fmt)
    for name, want, have in zip(("y", "cb", "cr"), (y, cb, cr), got):
        if want is None:
            assert have is None, name
        else:
            assert have.shape == want.shape and have.dtype == want.dtype, name
            numpy.testing.assert_array_equal(have, want, err_msg=f"{fmt} {name}")
