# A thin front for the CMake presets (CMakePresets.json).
PREFIX ?= /usr/local
SECONDS ?= 60

.PHONY: all build demo deps check cross web web-check python python-check package fuzz install bench clean

all: build

build:
	./tests/install_deps.sh --build
	cmake --preset release
	cmake --build --preset release

demo: build
	./build/release/uyvy2ppm 720 480 examples/colorbars_720x480.uyvy > demo.ppm
	@echo "Wrote $(CURDIR)/demo.ppm: 75% colour bars, 720 x 480, converted from examples/colorbars_720x480.uyvy"

# What the tests need, installed only where missing.
deps:
	./tests/install_deps.sh

# Every test: the native suites (and two runs of the probe suites side by
# side), every foreign target, the browser page, the packages, a minute of
# fuzzing, then the native suites again under ASan and UBSan, and what runs
# on several threads under TSan.
check: deps
	cmake --preset check
	cmake --build --preset check
	ctest --preset check
	./tests/side_by_side_test.sh build/check
	$(MAKE) cross
	$(MAKE) web-check
	$(MAKE) python-check
	$(MAKE) package
	./tests/package_test.sh
	$(MAKE) fuzz SECONDS=60
	cmake --preset sanitize
	cmake --build --preset sanitize
	ctest --preset sanitize
	cmake --preset threads
	cmake --build --preset threads
	ctest --preset threads

# aarch64, armhf, Windows and x86-64 without AVX2, each built and tested
# under its emulator.
cross:
	./tests/install_deps.sh --cross
	./tests/cross.sh

# The browser page, one file: build/web/uyvy2ppm.html, with the module built
# with SIMD128 and the one built without inside it.
web:
	./tests/install_deps.sh --web
	for preset in wasm wasm-plain; do \
	    cmake --preset $$preset >/dev/null && cmake --build --preset $$preset --target uyvy2ppm_viewer || exit 1; \
	done
	python3 web/build_page.py build/wasm/uyvy2ppm_viewer.wasm build/wasm-plain/uyvy2ppm_viewer.wasm \
	    build/web/uyvy2ppm.html

# The page's modules' kernel tests under Node.js, then the page itself in
# headless Chromium, against this machine's program.
web-check: web
	for preset in wasm wasm-plain; do \
	    cmake --build --preset $$preset && ctest --preset $$preset -j2 || exit 1; \
	done
	cmake --build --preset check --target uyvy2ppm uyvyprobe pack_capture
	./tests/web_test.py build/web/uyvy2ppm.html build/check/uyvy2ppm examples

# The Python module, in build/python (PYTHONPATH=build/python imports it),
# for Debian's Python where this system has it.
PYTHON ?= $(shell test -x /usr/bin/python3 && echo /usr/bin/python3 || echo python3)
python:
	./tests/install_deps.sh --python
	cmake --preset python -DPython_EXECUTABLE=$(PYTHON)
	cmake --build --preset python

# The module's tests, against this machine's programs.
python-check: python
	cmake --build --preset check --target uyvy2ppm uyvyprobe pack_capture
	$(PYTHON) -m pytest -q -p no:cacheprovider tests/python
	./tests/python/pip_install_test.sh $(PYTHON)

# The packages, in build/packages: .deb for amd64 and arm64, .zip for Windows,
# each with the browser page; python3-uyvy2ppm's .deb for this machine's
# Python.
package: web
	./tests/install_deps.sh --package
	cmake --preset release -DUYVY2PPM_PYTHON=ON -DPython_EXECUTABLE=$(PYTHON)
	cmake --build --preset release
	for preset in release aarch64 windows; do \
	    cmake --preset $$preset >/dev/null && cmake --build --preset $$preset && \
	    (cd build/$$preset && cpack -B $(CURDIR)/build/packages) || exit 1; \
	done
	rm -rf build/packages/_CPack_Packages
	@ls -l build/packages

# The fuzzing harness under ASan and UBSan: every kept input, then SECONDS of
# fuzzing.
fuzz:
	cmake --preset fuzz
	cmake --build --preset fuzz
	./tests/fuzz/run.sh $(SECONDS)

# Not part of check: times uyvy2ppm beside ffmpeg, ImageMagick, libyuv and cat.
bench:
	./bench/run.sh

install: build
	cmake --install build/release --prefix "$(PREFIX)"

clean:
	rm -rf build demo.ppm
