# A thin front for the CMake presets (CMakePresets.json).
PREFIX ?= /usr/local
SECONDS ?= 60

.PHONY: all build demo deps check fuzz install bench clean

all: build

build:
	cmake --preset release
	cmake --build --preset release

demo: build
	./build/release/uyvy2ppm 720 480 examples/colorbars_720x480.uyvy > demo.ppm
	@echo "Wrote $(CURDIR)/demo.ppm: 75% colour bars, 720 x 480, converted from examples/colorbars_720x480.uyvy"

# What the tests need, installed only where missing.
deps:
	./tests/install_deps.sh

# Every test, a minute of fuzzing, then the suite again under ASan and UBSan.
check: deps
	cmake --preset check
	cmake --build --preset check
	ctest --preset check
	$(MAKE) fuzz SECONDS=60
	cmake --preset sanitize
	cmake --build --preset sanitize
	ctest --preset sanitize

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
