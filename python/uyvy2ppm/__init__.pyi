"""uyvy2ppm: the exact conversion and figures of raw 4:2:2 frames."""
from os import PathLike
from typing import Any, Dict, Iterator, List, Optional, Tuple, Union

import numpy
from numpy.typing import NDArray

__version__: str
version: str
formats: List[str]

Buffer = Any  # any object with the buffer protocol: bytes, bytearray, memoryview, numpy array, mmap
Region = Tuple[int, int, int, int]  # x, y, width, height
Matrix = Union[str, int]  # "601" or "709"
Path = Union[str, PathLike]

def convert(data: Buffer, width: int, height: int, *, format: str = "uyvy", matrix: Matrix = "601",
            depth: int = 8, stride: Optional[int] = None, short_frame: bool = False) -> NDArray[Any]:
    """One frame's RGB picture, (height, width, 3), uint8 or (depth=16) uint16: uyvyprobe convert's samples."""

def compare(a: Buffer, b: Buffer, width: int, height: int, *, format: str = "uyvy", format_b: Optional[str] = None,
            ssim: bool = False, region: Optional[Region] = None, matrix: Matrix = "601",
            stride: Optional[int] = None, stride_b: Optional[int] = None,
            short_frame: bool = False) -> Dict[str, Any]:
    """Frame A against frame B: uyvyprobe compare --json's line, as a dict."""

def stats(frame: Buffer, width: int, height: int, *, format: str = "uyvy", region: Optional[Region] = None,
          matrix: Matrix = "601", stride: Optional[int] = None, short_frame: bool = False) -> Dict[str, Any]:
    """One frame's statistics: uyvyprobe stats --json's line, as a dict."""

def planes(data: Buffer, width: int, height: int, *, format: str = "uyvy", stride: Optional[int] = None,
           short_frame: bool = False) -> Tuple[NDArray[Any], Optional[NDArray[Any]], Optional[NDArray[Any]]]:
    """Y (height, width), Cb and Cr each at its own shape (4:2:2 (height, ceil(width / 2)), 4:2:0 half of
    both, 4:4:4 the frame's; None for grey) in the frame's codes: uint8, or uint16 at 10 bits."""

def suggest_sizes(path: Path, *, format: Optional[str] = None) -> Dict[str, Any]:
    """The (format, width, height, frames) a capture may be, best first: uyvyprobe sizes --json's object."""

class CaptureComparison(Iterator[Dict[str, Any]]):
    """Each frame pair's figures as uyvyprobe compare --json's lines; .summary once exhausted."""
    summary: Optional[Dict[str, Any]]
    def __iter__(self) -> "CaptureComparison": ...
    def __next__(self) -> Dict[str, Any]: ...

def compare_captures(path_a: Path, path_b: Path, width: int = 0, height: int = 0, *, offset: int = 0,
                     frames: Optional[Tuple[int, int]] = None, ssim: bool = False, format: Optional[str] = None,
                     format_b: Optional[str] = None, stride: Optional[int] = None, frame_header: int = 0,
                     file_header: int = 0, stride_b: Optional[int] = None, frame_header_b: Optional[int] = None,
                     file_header_b: Optional[int] = None, region: Optional[Region] = None,
                     matrix: Matrix = "601") -> CaptureComparison:
    """Two captures compared frame by frame on every core, as uyvyprobe compare does."""

class Capture:
    """A capture file's frames, from a memory map: len(), capture[n] (raw bytes, read-only), iteration."""
    path: str
    format: str
    width: int
    height: int
    depth: int
    stride: int
    frame_bytes: int
    whole_frames: bool
    def __init__(self, path: Path, width: int = 0, height: int = 0, *, format: Optional[str] = None,
                 stride: Optional[int] = None, frame_header: int = 0, file_header: int = 0) -> None: ...
    def __len__(self) -> int: ...
    def __getitem__(self, n: int) -> NDArray[numpy.uint8]: ...
    def __iter__(self) -> Iterator[NDArray[numpy.uint8]]: ...
    def convert(self, n: int, *, matrix: Matrix = "601", depth: int = 8) -> NDArray[Any]: ...
    def planes(self, n: int) -> Tuple[NDArray[Any], Optional[NDArray[Any]], Optional[NDArray[Any]]]: ...
    def stats(self, n: int, *, region: Optional[Region] = None, matrix: Matrix = "601") -> Dict[str, Any]: ...
    def close(self) -> None: ...
    def __enter__(self) -> "Capture": ...
    def __exit__(self, *exc: object) -> None: ...

def open_capture(path: Path, width: int = 0, height: int = 0, *, format: Optional[str] = None,
                 stride: Optional[int] = None, frame_header: int = 0, file_header: int = 0) -> Capture:
    """Opens a capture file; a YUV4MPEG2 stream opens with no size given."""
