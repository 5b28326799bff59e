#!/usr/bin/env python3
"""Writes the one-file page: web/index.html with the style, the script (its
parts joined in order) and both WebAssembly modules (with SIMD128 and
without) put inside it.

    build_page.py <module with SIMD128> <plain module> <output.html>
"""
import base64
import pathlib
import sys

web = pathlib.Path(__file__).resolve().parent
simd128, plain, output = (pathlib.Path(a) for a in sys.argv[1:4])

# The script's parts, each one concern: the module, the captures, reading
# the files, a frame made ready, the presenter and what it fills (views,
# inspector, readout and saves, byte order), the jobs (a frame, playback),
# the walk, and the controls, which start the page.
PARTS = ("module.js", "captures.js", "reads.js", "frame.js", "presenter.js", "views.js", "inspector.js", "readout.js",
         "byte_order.js", "jobs.js", "walk.js", "controls.js")
script = "\n".join((web / part).read_text(encoding="utf-8") for part in PARTS)
for marker, module in (("@MODULE_SIMD128@", simd128), ("@MODULE_PLAIN@", plain)):
    assert script.count(marker) == 1, marker
    script = script.replace(marker, base64.b64encode(module.read_bytes()).decode("ascii"))
page = (web / "index.html").read_text(encoding="utf-8")
for marker, text in (("/*STYLE*/", (web / "viewer.css").read_text(encoding="utf-8")), ("/*SCRIPT*/", script)):
    assert page.count(marker) == 1, marker
    page = page.replace(marker, text)
output.parent.mkdir(parents=True, exist_ok=True)
output.write_text(page, encoding="utf-8")
print(f"wrote {output} ({len(page.encode()) // 1024} KiB)")
