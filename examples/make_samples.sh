#!/usr/bin/env bash
# Makes the bundled UYVY samples (the committed files were made by this script):
#   colorbars_720x480.uyvy  75% colour bars, BT.601 8-bit video-range code values
#   wizard_480x640.uyvy     ImageMagick's built-in wizard picture, encoded to
#                           video-range UYVY by ffmpeg as a capture chain would
# Needs python3, ImageMagick (/usr/bin/convert) and ffmpeg.
set -euo pipefail
cd "$(dirname "$0")"

python3 - <<'PY'
# (Y, Cb, Cr) of the 75% bars, left to right: white, yellow, cyan, green,
# magenta, red, blue, black.
bars = [(180, 128, 128), (162, 44, 142), (131, 156, 44), (112, 72, 58),
        (84, 184, 198), (65, 100, 212), (35, 212, 114), (16, 128, 128)]
width, height = 720, 480
row = bytearray()
for y, cb, cr in bars:
    row += bytes([cb, y, cr, y]) * (width // len(bars) // 2)
assert len(row) == 2 * width
with open("colorbars_720x480.uyvy", "wb") as out:
    out.write(bytes(row) * height)
PY

/usr/bin/convert wizard: -depth 8 rgb:- |
    ffmpeg -loglevel error -y -f rawvideo -pix_fmt rgb24 -s 480x640 -i - \
        -vf scale=out_color_matrix=bt601:out_range=tv -pix_fmt uyvy422 -f rawvideo wizard_480x640.uyvy
