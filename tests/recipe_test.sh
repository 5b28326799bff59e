#!/usr/bin/env bash
# Runs the README's every-frame recipe, as it stands there, on a capture of
# three frames, with the program under test first on PATH; each frame's image
# must be what the program makes of that frame's bytes alone.
#   recipe_test.sh <README.md> <directory of uyvy2ppm>
set -euo pipefail
readme=$1
export PATH="$(cd "$2" && pwd):$PATH"
recipe=$(sed -n '/<!-- every-frame recipe/,/^```$/p' "$readme" | sed '1,2d;$d')
[ -n "$recipe" ] || { echo "recipe_test: no every-frame recipe in $readme" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

frame=$((1920 * 1080 * 2))
head -c $((3 * frame)) /dev/urandom >capture.uyvy
bash -euo pipefail -c "$recipe"

for i in 0 1 2; do
    dd if=capture.uyvy bs=$frame skip=$i count=1 status=none | uyvy2ppm 1920 1080 >expected.ppm
    cmp expected.ppm "frames/00000$i.ppm"
done
[ "$(ls frames | wc -l)" -eq 6 ] || { echo "recipe_test: expected 3 frames and 3 images:" $(ls frames) >&2; exit 1; }
echo "recipe_test: 3 frames, each converted on its own"
