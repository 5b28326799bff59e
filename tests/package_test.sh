#!/usr/bin/env bash
# Checks the packages that `make package` wrote to build/packages: each .deb
# holds the program, its man page and the copyright file for the right
# architecture, and the program runs from a root the package was unpacked
# into (arm64 under qemu); the Windows .zip holds the program and the
# README, and the program runs from it under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=$PWD/build/packages
version=$(sed -n 's/^project(uyvy2ppm VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for arch in amd64 arm64; do
    deb=$packages/uyvy2ppm_${version}_$arch.deb
    echo "== $(basename "$deb")"
    listing=$(dpkg-deb -c "$deb")
    echo "$listing"
    [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || { echo "wrong Architecture" >&2; exit 1; }
    for file in ./usr/bin/uyvy2ppm ./usr/share/man/man1/uyvy2ppm.1 ./usr/share/doc/uyvy2ppm/copyright; do
        grep -q " $file\$" <<<"$listing" || { echo "$file is missing" >&2; exit 1; }
    done
    dpkg -x "$deb" "$scratch/$arch"
    run=()
    [ "$arch" = arm64 ] && run=(qemu-aarch64)
    got=$("${run[@]}" "$scratch/$arch/usr/bin/uyvy2ppm" --version)
    echo "$got"
    [ "$got" = "uyvy2ppm $version" ] || { echo "unexpected version: $got" >&2; exit 1; }
done

zip=$packages/uyvy2ppm-$version-windows-x86_64.zip
echo "== $(basename "$zip")"
(cd "$scratch" && cmake -E tar xf "$zip")
find "$scratch/uyvy2ppm-$version-windows-x86_64" -type f | sed "s|$scratch/||"
export WINEPREFIX=$PWD/build/windows/wineprefix WINEDEBUG=-all
got=$(wine "$scratch/uyvy2ppm-$version-windows-x86_64/uyvy2ppm.exe" --version </dev/null 2>/dev/null)
echo "$got"
[ -f "$scratch/uyvy2ppm-$version-windows-x86_64/README.md" ] || { echo "README.md is missing" >&2; exit 1; }
[ "$got" = "uyvy2ppm $version" ] || { echo "unexpected version: $got" >&2; exit 1; }
echo "packages: all three hold what they should, and their programs run"
