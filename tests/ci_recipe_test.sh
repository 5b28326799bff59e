#!/usr/bin/env bash
# Runs the README's CI recipe, as it stands there, with uyvyprobe under test
# first on PATH: it passes today's capture when it is the golden one, and
# fails it when it is cut short (2.1 of the golden capture's 5 frames), or
# when one Cb sample of a frame departs by 128.
#   ci_recipe_test.sh <README.md> <directory of uyvyprobe>
set -euo pipefail
readme=$1
export PATH="$(cd "$2" && pwd):$PATH"
recipe=$(sed -n '/<!-- ci recipe/,/^```$/p' "$readme" | sed '1,2d;$d')
[ -n "$recipe" ] || { echo "ci_recipe_test: no CI recipe in $readme" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

frame=$((1920 * 1080 * 2))
head -c $((5 * frame)) /dev/urandom >golden.uyvy
run() {  # the recipe's status on today.uyvy
    local status=0
    bash -euo pipefail -c "$recipe" >/dev/null 2>&1 || status=$?
    echo "$status"
}

cp golden.uyvy today.uyvy
[ "$(run)" -eq 0 ] || { echo "ci_recipe_test: the golden capture itself failed" >&2; exit 1; }
head -c $((frame * 21 / 10)) golden.uyvy >today.uyvy
[ "$(run)" -ne 0 ] || { echo "ci_recipe_test: a capture cut to 2.1 of 5 frames passed" >&2; exit 1; }
cp golden.uyvy today.uyvy
at=$((3 * frame + 4096))  # a Cb byte
cb=$(od -An -tu1 -j "$at" -N1 golden.uyvy | tr -d ' ')
printf "\\$(printf '%03o' $(((cb + 128) % 256)))" | dd of=today.uyvy bs=1 seek="$at" conv=notrunc status=none
[ "$(run)" -ne 0 ] || { echo "ci_recipe_test: a frame with a changed Cb sample passed" >&2; exit 1; }
echo "ci_recipe_test: passes the golden capture, fails a cut one and a changed one"
