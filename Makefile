# The two commands of a fresh Debian machine: `make run` and `make test`. Both install
# what is missing first.
JOBS ?= $(shell nproc)
# Wine sessions of the Windows suite: each test runs alone in one (its own prefix and
# X display), the sessions side by side. Half the cores, at least two: a GL test under
# llvmpipe keeps more than one core busy.
WINE_SLOTS ?= $(shell n=$$(( $$(nproc) / 2 )); [ $$n -ge 2 ] || n=2; echo $$n)
WINDOWS_BIN := build/windows/bin

.PHONY: all deps build trees native windows asan run run-windows run-x11 run-wayland render test test-strict test-load test-load-suites test-native test-asan test-windows bench bench-x11 bench-wayland package package-windows package-linux clean

all: build

# The package sets of tools/install-deps to install: every set, unless a run target
# names its own (below). NATIVE_FUZZ: whether the native tree builds its fuzzers, which
# need clang, a package of the test set.
DEPS_SETS ?=
NATIVE_FUZZ ?= ON
deps:
	@tools/install-deps $(DEPS_SETS)

native: deps
	cmake --preset native -DQUILLO_FUZZ=$(NATIVE_FUZZ) >/dev/null
	cmake --build --preset native -j $(JOBS)

windows: deps
	cmake --preset windows >/dev/null
	cmake --build --preset windows -j $(JOBS)

build: native windows

# The native tree again under AddressSanitizer and UndefinedBehaviorSanitizer (floating
# division by zero included), for `make test`.
asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

# The saver under Wine: on this DISPLAY (any key ends it), or without one on a private
# Xvfb for a few seconds with a picture saved. MODE=config and MODE=preview for the
# dialog and the preview. HOST=x11: the native XScreenSaver hack the same way.
# HOST=wayland: the Wayland saver in this Wayland session, or without one on a private
# headless sway with two outputs for a few seconds, with a picture of both saved.
# Each run installs only what it needs (a fresh machine shows the saver before the test
# stack is installed), and builds the native tree's fuzzers only where clang already is.
MODE ?= saver
HOST ?= windows
run: run-$(HOST)
run-windows: DEPS_SETS = windows run-windows
run-x11: DEPS_SETS = native run-x11
run-wayland: DEPS_SETS = native run-wayland
run-x11 run-wayland: NATIVE_FUZZ = $(if $(shell command -v clang++),ON,OFF)

run-windows: windows
	tests/windows/e2e/run_saver.sh $(MODE) $(WINDOWS_BIN)

run-x11: native
	tests/x11/run_hack.sh build/native/bin

run-wayland: native
	tests/wayland/run_saver.sh build/native/bin

# The scene drawn offscreen by the native renderer, no Wine needed: a few stills and the
# animated README picture.
render: native
	build/native/bin/quillomarent-scene --frames 120 | head -n 8
	build/native/bin/quillomarent-render --frames 120 --every 20 --out-dir build/native/pictures
	@echo "pictures of the saver (every 20th of 120 frames, drawn offscreen): build/native/pictures/frame-*.png"
	build/native/bin/quillomarent-render --width 480 --height 270 --frames 240 --seed 12345 --out build/native/pictures/quillomarent.webp
	cp build/native/pictures/quillomarent.webp docs/quillomarent.webp
	@echo "the saver moving, four seconds at 60 frames a second: build/native/pictures/quillomarent.webp, copied to docs/ for the README"

# A test that fails is run once more before it counts (a loaded machine must not cost a
# submission; a real fault fails both times), and `make test` ends by naming every test
# that passed only then: a flake to mend, not to hide. `make test-strict` runs each test
# once. STRICT=1 makes the single suites do the same.
RETRIED := build/passed-on-retry
ctest_run = $(if $(STRICT),ctest $(2),tools/ctest-retry $(RETRIED) $(1) $(2))

# The three trees build at once: each build is parallel, its configuring and linking are
# not. The suites run side by side: the Windows one in its Wine sessions beside the native
# and sanitized ones, its output shown when it ends; $(1) is what each suite's make gets
# (STRICT=1 or nothing). Leaves the worst status in the shell variable status.
WINDOWS_LOG := build/windows/suite.log
suites = status=0; \
	$(MAKE) --no-print-directory $(1) test-windows >$(WINDOWS_LOG) 2>&1 & windows=$$!; \
	for suite in native asan; do $(MAKE) --no-print-directory $(1) test-$$suite || status=1; done; \
	wait $$windows || status=1; cat $(WINDOWS_LOG)

test: trees
	@rm -f $(RETRIED)
	@$(call suites,); \
	if [ -s $(RETRIED) ]; then echo "passed only when run a second time (flaky, to be mended):"; sort -u $(RETRIED) | sed 's/^/  /'; \
	else echo "no test needed a second run"; fi; \
	exit $$status

test-strict: trees
	@$(call suites,STRICT=1); exit $$status

trees:
	@$(MAKE) --no-print-directory -j3 native windows asan

test-native:
	$(call ctest_run,build/native,--preset native -j $(JOBS))

# Any sanitizer report fails its test; Mesa's own leaks are suppressed
# (tests/native/mesa-leaks.supp).
test-asan:
	$(call ctest_run,build/asan,--preset asan -j $(JOBS))

# Windows tests run side by side, one at a time in each of WINE_SLOTS sessions.
test-windows:
	tools/wine-pool $(WINE_SLOTS) $(call ctest_run,build/windows,--preset windows -j $(WINE_SLOTS))

# The end-to-end and host suites, each test run once, beside a CPU hog on every core:
# the XScreenSaver hack's (X11.*), the Wayland saver's (named Wayland.* or labelled
# Wayland, where built) and the whole Windows suite under Wine. They wait for events,
# not for time, so load alone must not fail them. The hack's daemon and package tests use system-wide things: on a
# shared machine run this under the machine's desktop lock.
test-load: build
	tools/under-load $(MAKE) --no-print-directory test-load-suites

# Every suite runs whatever an earlier one gave; the status is the worst.
test-load-suites:
	@status=0; \
	ctest --preset native -j $(JOBS) -R '^(X11|Wayland)\.' || status=1; \
	ctest --preset native -j $(JOBS) -L '^Wayland$$' -E '^(X11|Wayland)\.' || status=1; \
	tools/wine-pool $(WINE_SLOTS) ctest --preset windows -j $(WINE_SLOTS) || status=1; \
	exit $$status

# Benchmarks, not tests: the native frame beside its floor and the environment's heap
# override, and the render tool's memory over a long run; the Windows ones under Wine
# (the store on a 1920 x 1080 screen, the saver before and after on one and two monitors).
bench: build
	bench/native_frames.sh build/native/bin
	QUILLO_SCREEN=1920x1080x24 tools/wine-session sh -c 'wine $(WINDOWS_BIN)/store_bench.exe'
	bench/windows/saver_bench.sh $(WINDOWS_BIN)

# The Debian package of the XScreenSaver hack, into build/dist/.
package-linux: native
	rm -rf build/native/packages
	packaging/debian/build-deb build/native build/native/packages
	mkdir -p build/dist
	rm -f build/dist/quillomarent_*.deb
	cp build/native/packages/quillomarent_*.deb build/dist/

# The hack's frame cost at 1920 x 1080 beside the offscreen renderer's, and its CPU use.
bench-x11: native
	bench/x11/hack_bench.sh build/native/bin

# The Wayland saver's CPU use and frame rate on one and on two 1920 x 1080 outputs of
# a headless sway, beside the hack's at its default delay.
bench-wayland: native
	bench/wayland/saver_bench.sh build/native/bin

# The release in build/dist/: the Windows MSI and zip, the zip of the saver's debug
# information, the Debian package of the hack, then SHA256SUMS over every file there,
# sorted by name.
DIST := build/dist
package-windows: windows
	mkdir -p $(DIST)
	rm -f $(DIST)/Quillomarent-*-x64.msi $(DIST)/Quillomarent-*-x64.zip $(DIST)/Quillomarent-*-x64-debug.zip
	cp build/windows/dist/Quillomarent-*-x64.msi build/windows/dist/Quillomarent-*-x64.zip \
	  build/windows/dist/Quillomarent-*-x64-debug.zip $(DIST)/

package: package-windows package-linux
	cd $(DIST) && files=$$(find . -maxdepth 1 -type f ! -name 'SHA256SUMS*' -printf '%f\n' | LC_ALL=C sort) && \
	  test -n "$$files" && sha256sum $$files >SHA256SUMS.part && mv SHA256SUMS.part SHA256SUMS
	@echo "the release, with its checksums: $(DIST)/"; ls -l $(DIST)

clean:
	rm -rf build
