"""What the Python module's tests share: the module from build/python (or
the one installed, with UYVY2PPM_INSTALLED set), the programs to hold it to
(build/check's uyvy2ppm, uyvyprobe and the tests' pack_capture), and
captures made for a test."""
import json
import os
import subprocess
import sys

import numpy
import pytest

top = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
if not os.environ.get("UYVY2PPM_INSTALLED"):
    sys.path.insert(0, os.path.join(top, "build", "python"))
programs = os.environ.get("UYVY2PPM_PROGRAMS", os.path.join(top, "build", "check"))
examples = os.path.join(top, "examples")

FORMATS_8 = ["uyvy", "yuy2", "yvyu", "vyuy", "nv16", "i422"]
FORMATS_10 = ["v210", "y210", "p210", "i422p10", "uyvp"]


def run(*args, input=None):
    """A program's standard output; it must succeed."""
    done = subprocess.run(args, input=input, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    assert done.returncode in (0, 1), done.stderr.decode()
    return done.stdout


def probe(*args):
    """uyvyprobe's JSON lines, parsed."""
    out = run(os.path.join(programs, "uyvyprobe"), *map(str, args))
    return [json.loads(line) for line in out.decode().splitlines()]


def probe_ppm(*args):
    """uyvyprobe convert's picture: its samples as an array."""
    return ppm_array(run(os.path.join(programs, "uyvyprobe"), "convert", *map(str, args)))


def ppm_array(data):
    """A binary PPM's samples, (height, width, 3), uint8 or uint16."""
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    width, height, maxval = int(fields[1]), int(fields[2]), int(fields[3])
    dtype = numpy.dtype(">u2") if maxval > 255 else numpy.uint8
    return numpy.frombuffer(data[at + 1:], dtype).reshape(height, width, 3).astype(
        numpy.uint16 if maxval > 255 else numpy.uint8)


def planar(width, height, depth, frames=1, seed=1):
    """Random 4:2:2 planar frames (Y, Cb, Cr planes, little-endian 16-bit
    samples at 10 bits), the extremes among them."""
    rng = numpy.random.default_rng(seed)
    top_code = (1 << depth) - 1
    samples = rng.integers(0, top_code + 1, size=frames * 2 * width * height)
    samples[:4] = [0, 3, top_code - 3, top_code]
    return samples.astype(numpy.uint8 if depth == 8 else "<u2").tobytes()


def pack(fmt, width, height, data, *layout):
    """Planar frames packed in a format of the family by the tests' packer,
    at a stride and with headers where given."""
    return run(os.path.join(programs, "tests", "pack_capture"), fmt, str(width), str(height),
               *map(str, layout), input=data)


@pytest.fixture
def capture_of(tmp_path):
    """Writes a capture file: capture_of(name, bytes) -> its path."""
    def write(name, data):
        path = tmp_path / name
        path.write_bytes(data)
        return str(path)
    return write
