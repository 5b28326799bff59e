#!/usr/bin/env bash
# Installs, where missing, the Debian or Ubuntu packages that building needs
# (--build), or building and testing on every target (the default); more
# package names may follow. Always without recommended packages.
set -euo pipefail

build=(cmake ninja-build g++ make)
tests=(clang libgtest-dev googletest valgrind imagemagick ffmpeg qemu-user
       g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-mingw-w64-x86-64 wine wine64)
testing=yes
if [ "${1:-}" = "--build" ]; then
    shift
    testing=no
    wanted=("${build[@]}" "$@")
else
    wanted=("${build[@]}" "${tests[@]}" "$@")
fi

missing_of() {
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || echo "$package"
    done
}

install() {
    [ $# -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "missing packages: $*" >&2
            echo "run as root: apt-get install --no-install-recommends $*" >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    echo "installing: $*"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "$@"
}

mapfile -t missing < <(missing_of "${wanted[@]}")
install "${missing[@]}"

# The fuzzer's runtime belongs to the clang that is installed, whichever
# release of Debian or Ubuntu this is.
if [ $testing = yes ]; then
    major=$(clang -dumpversion | cut -d. -f1)
    mapfile -t missing < <(missing_of "libclang-rt-$major-dev")
    install "${missing[@]}"
fi
