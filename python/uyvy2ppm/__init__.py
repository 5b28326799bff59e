"""uyvy2ppm: the exact conversion and figures of raw YUV frames (4:2:2, 4:2:0, 4:4:4, grey).

The conversion is uyvy2ppm's 16.16 fixed-point arithmetic (BT.601, or
BT.709 in the same convention), at 8 and 10 bits; the figures (PSNR, SSIM,
statistics) are uyvyprobe's, as the dicts its --json lines give. Frames are
read in place from any object with the buffer protocol; captures are read
from a memory map.
"""
import mmap as _mmap
import os as _os

import numpy as _numpy

from ._native import (CaptureComparison, compare, compare_captures, convert, formats, planes, stats,
                      suggest_sizes, version)
from ._native import _open_layout

__version__ = version
__all__ = ["Capture", "CaptureComparison", "compare", "compare_captures", "convert", "formats", "open_capture",
           "planes", "stats", "suggest_sizes"]


class Capture:
    """The frames of a capture file, from a memory map.

    len(capture) is its frame count (a last frame cut short included);
    capture[n] is frame n's raw bytes (n from 0, as Python's sequences
    count) as a read-only uint8 array that views the file; iterating gives
    each frame's bytes in turn. format, width, height, depth, stride and
    frame_bytes say how the frames lie.
    """

    def __init__(self, path, width=0, height=0, *, format=None, stride=None, frame_header=0, file_header=0):
        self._layout = _open_layout(_os.fspath(path), width, height, format, stride, frame_header, file_header)
        self.path = _os.fspath(path)
        with open(self.path, "rb") as f:
            # An empty file cannot be mapped: it holds no frame.
            self._map = _mmap.mmap(f.fileno(), 0, access=_mmap.ACCESS_READ) if self._layout.file_size else b""
        self._bytes = _numpy.frombuffer(self._map, _numpy.uint8)
        self._bytes.flags.writeable = False

    format = property(lambda self: self._layout.format)
    width = property(lambda self: self._layout.width)
    height = property(lambda self: self._layout.height)
    depth = property(lambda self: self._layout.depth)
    stride = property(lambda self: self._layout.stride)
    frame_bytes = property(lambda self: self._layout.frame_bytes)
    whole_frames = property(lambda self: self._layout.whole,
                            doc="Whether the file ends on a frame's end.")

    def __len__(self):
        return self._layout.frames

    def _index(self, n):
        count = len(self)
        if n < 0:
            n += count
        if not 0 <= n < count:
            raise IndexError(f"frame {n} of a capture of {count} frames")
        return n

    def __getitem__(self, n):
        n = self._index(n)
        start = self._layout.start(n)
        return self._bytes[start:start + self.frame_bytes]

    def __iter__(self):
        for n in range(len(self)):
            yield self[n]

    def convert(self, n, *, matrix="601", depth=8):
        """Frame n's RGB picture (see uyvy2ppm.convert); a last frame cut
        short is drawn as the converter draws a short input."""
        return convert(self[n], self.width, self.height, format=self.format, matrix=matrix, depth=depth,
                       stride=self.stride, short_frame=True)

    def planes(self, n):
        """Frame n's Y, Cb and Cr in its codes (see uyvy2ppm.planes)."""
        return planes(self[n], self.width, self.height, format=self.format, stride=self.stride, short_frame=True)

    def stats(self, n, *, region=None, matrix="601"):
        """Frame n's statistics: uyvyprobe stats --json's line for it, its
        "frame" counted from 1."""
        figures = stats(self[n], self.width, self.height, format=self.format, region=region, matrix=matrix,
                        stride=self.stride, short_frame=True)
        figures["frame"] = self._index(n) + 1
        return figures

    def close(self):
        """Lets the memory map go (views of it taken before stay valid until
        they are gone)."""
        self._bytes = None
        if isinstance(self._map, _mmap.mmap):
            try:
                self._map.close()
            except BufferError:  # views still held: the map goes with them
                pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __repr__(self):
        return (f"<uyvy2ppm.Capture {self.path!r}: {len(self)} frames of {self.width} x {self.height} "
                f"{self.format}>")


def open_capture(path, width=0, height=0, *, format=None, stride=None, frame_header=0, file_header=0):
    """Opens a capture file: its frames of width x height in `format`
    (uyvy when None), each row `stride` bytes (None for the format's own),
    after `frame_header` bytes before every frame and `file_header` bytes
    once at the start. A YUV4MPEG2 stream opens with no size given.
    Raises OSError when the file cannot be opened, ValueError for a layout
    that cannot be."""
    return Capture(path, width, height, format=format, stride=stride, frame_header=frame_header,
                   file_header=file_header)
