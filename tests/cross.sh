#!/usr/bin/env bash
# Builds and tests the program for every platform it ships on that this
# machine can emulate, each with the kernels it has:
#   x86-64               the release binary as `make install` installs it
#   x86-64 without AVX2  the same binary under qemu-x86_64 on an older CPU
#   aarch64              cross-built, run under qemu-aarch64
#   armhf                cross-built, run under qemu-arm
#   s390x (big-endian)   cross-built, run under qemu-s390x
#   riscv64              cross-built, run under qemu-riscv64
#   windows              cross-built with MinGW-w64, run under wine
# For each: the kernel tests run on the target (every kernel over every
# input), then the native command-line suite drives the target's program
# through its emulator and holds its output to the native build's, and
# uyvyprobe's suite does the same for uyvyprobe.
# Run through `make cross`; `make check` runs it too.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
native=$root/build/check/uyvy2ppm
suite=$root/build/check/tests/cli_test

section() { printf '\n== %s\n' "$*"; }

# Every tool the targets need, named at once when one is missing (make cross
# installs them through apt where it can).
missing=""
for tool in qemu-x86_64 qemu-aarch64 qemu-arm qemu-s390x qemu-riscv64 aarch64-linux-gnu-g++ \
            arm-linux-gnueabihf-g++ s390x-linux-gnu-g++ riscv64-linux-gnu-g++ x86_64-w64-mingw32-g++ \
            x86_64-w64-mingw32-objdump wine wineserver; do
    command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
if [ -n "$missing" ]; then
    echo "cross: missing:$missing" >&2
    echo "cross: Debian's packages qemu-user, g++-aarch64-linux-gnu, g++-arm-linux-gnueabihf," \
         "g++-s390x-linux-gnu, g++-riscv64-linux-gnu, g++-mingw-w64-x86-64, wine and wine64 have them" >&2
    exit 1
fi

# The suite, and the native program it compares with.
cmake --preset check >/dev/null
cmake --build --preset check --target cli_test uyvy2ppm probe_test probe_formats_test

run_suite() {  # program wrapper [more VAR=value settings]
    local program=$1 wrapper=$2
    shift 2
    env UYVY2PPM_TEST_PROGRAM="$program" UYVY2PPM_TEST_WRAPPER="$wrapper" UYVY2PPM_TEST_NATIVE="$native" \
        UYVY2PPM_TEST_KERNELS=none "$@" "$suite" --gtest_brief=1
}

# uyvyprobe's suites against a foreign build of it, held to this machine's
# figures: of UYVY, and of every format of the family (which the
# big-endian build reads exactly, or fails them).
run_probe() {  # program wrapper
    env UYVYPROBE_TEST_PROGRAM="$1" UYVY2PPM_TEST_WRAPPER="$2" "$root/build/check/tests/probe_test" --gtest_brief=1
    env UYVYPROBE_TEST_PROGRAM="$1" UYVY2PPM_TEST_WRAPPER="$2" "$root/build/check/tests/probe_formats_test" --gtest_brief=1
}

build_and_test() {  # preset [ctest options]
    local preset=$1
    shift
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset" -j2 --timeout 300 "$@"
}

section "x86-64: the release binary, installed by make install"
installed=$root/build/installed
rm -rf "$installed"
make -s install PREFIX="$installed" >/dev/null
run_suite "$installed/bin/uyvy2ppm" ""
run_probe "$installed/bin/uyvyprobe" ""

section "x86-64 without AVX2: the same binary, which must choose the plain kernels"
# qemu raises SIGILL on any AVX instruction of a CPU model without it.
run_suite "$installed/bin/uyvy2ppm" "qemu-x86_64 -cpu Nehalem"
run_probe "$installed/bin/uyvyprobe" "qemu-x86_64 -cpu Nehalem"

section "aarch64 (NEON)"
build_and_test aarch64
run_suite "$root/build/aarch64/uyvy2ppm" "qemu-aarch64"
run_probe "$root/build/aarch64/uyvyprobe" "qemu-aarch64"

section "armhf (32 bits)"
build_and_test armhf
run_suite "$root/build/armhf/uyvy2ppm" "qemu-arm" UYVY2PPM_TEST_ADDRESS_BITS=32
run_probe "$root/build/armhf/uyvyprobe" "qemu-arm"

section "s390x (big-endian)"
build_and_test s390x
run_suite "$root/build/s390x/uyvy2ppm" "qemu-s390x"
run_probe "$root/build/s390x/uyvyprobe" "qemu-s390x"

section "riscv64"
build_and_test riscv64
run_suite "$root/build/riscv64/uyvy2ppm" "qemu-riscv64"
run_probe "$root/build/riscv64/uyvyprobe" "qemu-riscv64"

section "windows (x86-64, under wine)"
export WINEPREFIX=$root/build/windows/wineprefix WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
# One wine server for every run, and wine's own services started now, with
# nothing of the tests' streams for them to inherit and hold open.
wineserver -k 2>/dev/null || true
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wine cmd /c exit </dev/null >/dev/null 2>&1
# Wine on a loaded machine now and then loses a process: it fails at once
# with no output, or hangs after its last line. One at a time, and a test
# that fails so runs again (a real failure fails every time).
build_and_test windows -j1 --timeout 60 --repeat until-pass:3
# A bare Windows has no MinGW runtime: the program may import system DLLs only.
imports=$(x86_64-w64-mingw32-objdump -p build/windows/uyvy2ppm.exe | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
echo "uyvy2ppm.exe imports:" $imports
for dll in $imports; do
    case $dll in
        kernel32.dll | msvcrt.dll) ;;
        *) echo "cross: uyvy2ppm.exe needs $dll, which a bare Windows lacks" >&2; exit 1 ;;
    esac
done
# Windows keeps the stack 16-byte aligned only: an aligned move of a 32- or
# 64-byte register to or from the stack can fault on real Windows, whatever
# wine's own stack happens to allow.
aligned_spills=$(x86_64-w64-mingw32-objdump -d build/windows/uyvy2ppm.exe |
    grep -E '\svmov(dqa|dqa32|dqa64|aps|apd)\s.*%[yz]mm' | grep -E '\(%r[sb]p\)' || true)
if [ -n "$aligned_spills" ]; then
    echo "cross: uyvy2ppm.exe moves wide registers to or from the stack with aligned moves:" >&2
    echo "$aligned_spills" | head -n 10 >&2
    exit 1
fi
echo "uyvy2ppm.exe: no aligned moves of wide registers against the stack"
run_suite "$root/build/windows/uyvy2ppm.exe" "wine"
run_probe "$root/build/windows/uyvyprobe.exe" "wine"

section "every target passed"
