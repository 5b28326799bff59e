#!/usr/bin/env bash
# Checks the packages that `make package` wrote to build/packages: each .deb
# holds the programs (uyvy2ppm and uyvyprobe), its man page, changelog and copyright file for the right
# architecture, and the browser page that `make web` built; lintian finds no
# error or warning in it (where lintian is installed); and the program runs
# from a root the package was unpacked into (arm64 under qemu). The Windows
# .zip holds the program, the README and the page, and the program runs from
# it under wine. Each packaged program converts the bundled samples exactly
# as this machine's build does.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=$PWD/build/packages
version=$(sed -n 's/^project(uyvy2ppm VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
native=$PWD/build/release/uyvy2ppm
native_probe=$PWD/build/release/uyvyprobe
page=$PWD/build/web/uyvy2ppm.html
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The packaged program (with its emulator, if any) converts every bundled
# sample to the very bytes the native build writes.
converts_samples() {  # command...
    local sample size
    for sample in examples/*.uyvy; do
        size=$(basename "$sample" .uyvy)
        size=${size##*_}
        "$native" ${size%x*} ${size#*x} "$sample" >"$scratch/expected.ppm"
        "$@" ${size%x*} ${size#*x} "$sample" </dev/null >"$scratch/got.ppm" 2>"$scratch/err" ||
            { echo "$sample: status $?: $(cat "$scratch/err")" >&2; exit 1; }
        cmp "$scratch/expected.ppm" "$scratch/got.ppm" || { echo "$sample: not what the native build writes" >&2; exit 1; }
    done
    echo "converts the samples as the native build does"
}

# The packaged uyvyprobe (with its emulator, if any) gives the native
# build's figures of the bundled samples.
probes_samples() {  # command...
    local sample size
    for sample in examples/*.uyvy; do
        size=$(basename "$sample" .uyvy)
        size=${size##*_}
        "$native_probe" stats --json ${size%x*} ${size#*x} "$sample" >"$scratch/expected.json"
        "$@" stats --json ${size%x*} ${size#*x} "$sample" </dev/null >"$scratch/got.json" 2>"$scratch/err" ||
            { echo "$sample: status $?: $(cat "$scratch/err")" >&2; exit 1; }
        cmp "$scratch/expected.json" "$scratch/got.json" || { echo "$sample: not the native build's figures" >&2; exit 1; }
    done
    echo "uyvyprobe gives the native build's figures of the samples"
}

for arch in amd64 arm64; do
    deb=$packages/uyvy2ppm_${version}_$arch.deb
    echo "== $(basename "$deb")"
    listing=$(dpkg-deb -c "$deb")
    echo "$listing"
    [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || { echo "wrong Architecture" >&2; exit 1; }
    for file in ./usr/bin/uyvy2ppm ./usr/bin/uyvyprobe ./usr/share/man/man1/uyvy2ppm.1.gz \
                ./usr/share/man/man1/uyvyprobe.1.gz ./usr/share/doc/uyvy2ppm/copyright \
                ./usr/share/doc/uyvy2ppm/changelog.gz ./usr/share/uyvy2ppm/uyvy2ppm.html; do
        grep -q " $file\$" <<<"$listing" || { echo "$file is missing" >&2; exit 1; }
    done
    dpkg -x "$deb" "$scratch/$arch"
    cmp "$page" "$scratch/$arch/usr/share/uyvy2ppm/uyvy2ppm.html" ||
        { echo "the page in the package is not the one make web built" >&2; exit 1; }
    # As a Debian user meets it: no error or warning from lintian.
    if command -v lintian >/dev/null 2>&1; then
        lintian --fail-on error,warning "$deb"
        echo "lintian: no error, no warning"
    else
        echo "lintian is not installed: the package is not linted"
    fi
    run=()
    [ "$arch" = arm64 ] && run=(qemu-aarch64)
    got=$("${run[@]}" "$scratch/$arch/usr/bin/uyvy2ppm" --version)
    echo "$got"
    [ "$got" = "uyvy2ppm $version" ] || { echo "unexpected version: $got" >&2; exit 1; }
    converts_samples "${run[@]}" "$scratch/$arch/usr/bin/uyvy2ppm"
    probes_samples "${run[@]}" "$scratch/$arch/usr/bin/uyvyprobe"
done

# The Python module's package: the module for Debian's python3, importable
# from the root it was unpacked into, converting as the native build does.
deb=$packages/python3-uyvy2ppm_${version}_amd64.deb
echo "== $(basename "$deb")"
listing=$(dpkg-deb -c "$deb")
echo "$listing"
for file in ./usr/lib/python3/dist-packages/uyvy2ppm/__init__.py ./usr/lib/python3/dist-packages/uyvy2ppm/__init__.pyi \
            ./usr/share/doc/python3-uyvy2ppm/copyright ./usr/share/doc/python3-uyvy2ppm/changelog.gz; do
    grep -q " $file\$" <<<"$listing" || { echo "$file is missing" >&2; exit 1; }
done
grep -q " ./usr/lib/python3/dist-packages/uyvy2ppm/_native\.cpython-.*\.so\$" <<<"$listing" ||
    { echo "the module is missing" >&2; exit 1; }
if command -v lintian >/dev/null 2>&1; then
    lintian --fail-on error,warning "$deb"
    echo "lintian: no error, no warning"
fi
dpkg -x "$deb" "$scratch/python"
"$native" 720 480 examples/colorbars_720x480.uyvy >"$scratch/expected.ppm"
PYTHONPATH="$scratch/python/usr/lib/python3/dist-packages" /usr/bin/python3 -c '
import sys, uyvy2ppm
rgb = uyvy2ppm.convert(open("examples/colorbars_720x480.uyvy", "rb").read(), 720, 480)
sys.stdout.buffer.write(b"P6\n720 480\n255\n" + rgb.tobytes())' >"$scratch/got.ppm"
cmp "$scratch/expected.ppm" "$scratch/got.ppm" || { echo "the packaged module converts otherwise" >&2; exit 1; }
echo "the packaged module converts as the native build does"

zip=$packages/uyvy2ppm-$version-windows-x86_64.zip
echo "== $(basename "$zip")"
(cd "$scratch" && cmake -E tar xf "$zip")
find "$scratch/uyvy2ppm-$version-windows-x86_64" -type f | sed "s|$scratch/||"
export WINEPREFIX=$PWD/build/windows/wineprefix WINEDEBUG=-all
got=$(wine "$scratch/uyvy2ppm-$version-windows-x86_64/uyvy2ppm.exe" --version </dev/null 2>/dev/null)
echo "$got"
[ -f "$scratch/uyvy2ppm-$version-windows-x86_64/README.md" ] || { echo "README.md is missing" >&2; exit 1; }
cmp "$page" "$scratch/uyvy2ppm-$version-windows-x86_64/uyvy2ppm.html" ||
    { echo "the page in the .zip is missing or not the one make web built" >&2; exit 1; }
[ "$got" = "uyvy2ppm $version" ] || { echo "unexpected version: $got" >&2; exit 1; }
converts_samples wine "$scratch/uyvy2ppm-$version-windows-x86_64/uyvy2ppm.exe"
probes_samples wine "$scratch/uyvy2ppm-$version-windows-x86_64/uyvyprobe.exe"
echo "packages: all four hold what they should, and their programs run and convert"
