# The two commands of a fresh Debian machine: `make run` and `make test`. Both install
# what is missing first.
JOBS ?= $(shell nproc)
WINDOWS_BIN := build/windows/bin

.PHONY: all deps build native windows run test test-native test-windows clean

all: build

deps:
	@tools/install-deps

native: deps
	cmake --preset native >/dev/null
	cmake --build --preset native -j $(JOBS)

windows: deps
	cmake --preset windows >/dev/null
	cmake --build --preset windows -j $(JOBS)

build: native windows

run: native
	build/native/bin/quillomarent-scene --frames 120 | head -n 8
	build/native/bin/quillomarent-render --frames 120 --every 20 --out-dir build/native/pictures
	@echo "pictures of the saver (every 20th of 120 frames, drawn offscreen): build/native/pictures/frame-*.png"

test: build
	$(MAKE) --no-print-directory test-native test-windows

test-native:
	ctest --preset native -j $(JOBS)

# Windows tests run one at a time: they share one registry and one X display.
test-windows:
	QUILLO_WARMUP=$(WINDOWS_BIN)/quillo-warmup.exe tools/wine-session ctest --preset windows

clean:
	rm -rf build
