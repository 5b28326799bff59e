#!/bin/sh
# Installs, where missing, the Debian or Ubuntu packages that building needs
# (--build), building the browser page (--web), building the Python module
# (--python), building and testing the foreign targets (--cross), making the
# packages (--package), or building and testing everything (the default);
# more package names may follow. Always without recommended packages.
#
# Plain POSIX sh, so that it runs wherever `make` does (macOS's bash 3.2,
# a system without bash). Without apt and dpkg it installs nothing: building
# goes on with the tools that are there, and if one is missing it says which.
set -eu

build="cmake ninja-build g++ make"
# Every foreign target, built and run under its emulator (make cross); the
# native suite that drives them needs GoogleTest.
cross="libgtest-dev googletest qemu-user g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-s390x-linux-gnu
       g++-riscv64-linux-gnu g++-mingw-w64-x86-64 wine wine64"
# The packages (make package): the arm64 and Windows programs, gzip for the
# man page and changelog.
package="g++-aarch64-linux-gnu g++-mingw-w64-x86-64 gzip"
# The Python module (make python), and what its tests and benchmark use:
# pytest, and OpenCV, scikit-image and matplotlib as peers and for the
# README's example; pip and venv to install it as a user would.
python="pybind11-dev python3-dev python3-numpy"
python_tests="python3-pytest python3-pip python3-venv python3-wheel python3-setuptools python3-opencv python3-skimage
              python3-matplotlib"
tests="clang valgrind imagemagick ffmpeg jq nodejs chromium chromium-driver python3-selenium python3-numpy lintian $cross
       $python $python_tests"
# The page's WebAssembly: clang and its wasm32 libraries, whose names carry
# clang's major version (added below), and the WASI C library.
web="clang wasi-libc python3"
testing=yes
mode=all
case "${1:-}" in
    --build) shift; mode=build; testing=no; wanted="$build $*" ;;
    --web) shift; mode=web; testing=no; wanted="$build $web $*" ;;
    --cross) shift; mode=build; testing=no; wanted="$build $cross $*" ;;
    --package) shift; mode=web; testing=no; wanted="$build $web $package $python $*" ;;
    --python) shift; mode=build; testing=no; wanted="$build $python $*" ;;
    *) wanted="$build $tests $package $web $*" ;;
esac

# Without apt: CMake 3.21 or later (the presets need it), Ninja and a C++17
# compiler must be there already; each one that is not is named.
check_tools() {
    missing=""
    if command -v cmake >/dev/null 2>&1; then
        set -- $(cmake --version | sed -n 's/^cmake version \([0-9]*\)\.\([0-9]*\).*/\1 \2/p')
        if [ "${1:-0}" -lt 3 ] || { [ "${1:-0}" -eq 3 ] && [ "${2:-0}" -lt 21 ]; }; then
            missing="$missing
  CMake 3.21 or later (this one is ${1:-?}.${2:-?})"
        fi
    else
        missing="$missing
  CMake 3.21 or later"
    fi
    command -v ninja >/dev/null 2>&1 || missing="$missing
  Ninja"
    command -v c++ >/dev/null 2>&1 || command -v g++ >/dev/null 2>&1 || command -v clang++ >/dev/null 2>&1 ||
        missing="$missing
  a C++17 compiler (GCC 8 or Clang 7 and later)"
    if [ -n "$missing" ]; then
        echo "uyvy2ppm needs, and this system lacks:$missing" >&2
        echo "Install them with the system's package manager (macOS: xcode-select --install for the compiler," \
             "then brew install cmake ninja)." >&2
        exit 1
    fi
}

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    [ $testing = yes ] &&
        echo "No apt here: the tests need what Debian calls $(echo $build $tests $web); install them by hand." >&2
    check_tools
    exit 0
fi

missing_of() {
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || printf '%s ' "$package"
    done
}

install() {
    [ $# -eq 0 ] && return 0
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "missing packages: $*" >&2
            echo "run as root: apt-get install --no-install-recommends $*" >&2
            exit 1
        fi
        sudo=sudo
    fi
    echo "installing: $*"
    DEBIAN_FRONTEND=noninteractive
    export DEBIAN_FRONTEND
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "$@"
}

# shellcheck disable=SC2086  # the lists are words
install $(missing_of $wanted)

# The fuzzer's runtime and the wasm32 libraries belong to the clang that is
# installed, whichever release of Debian or Ubuntu this is.
if [ $mode != build ]; then
    major=$(clang -dumpversion | cut -d. -f1)
    extra="lld-$major libc++-$major-dev-wasm32 libclang-rt-$major-dev-wasm32"
    [ $testing = yes ] && extra="$extra libclang-rt-$major-dev"
    install $(missing_of $extra)
fi
