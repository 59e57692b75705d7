# The two commands a newcomer needs: `make run` and `make test`. Each installs
# what is missing, builds what changed and runs.

SHELL := /bin/bash
BUILD := build
NATIVE := $(BUILD)/native
WIN := $(BUILD)/win
BENCH := $(BUILD)/bench
FUZZ := $(BUILD)/fuzz
RELEASE := $(BUILD)/release
DIST := $(BUILD)/dist
JOBS ?= $(shell nproc)
TOOLCHAIN := cmake/mingw-w64-x86_64.cmake

.PHONY: all setup native win test test-native test-win run bench bench-build fuzz format clean dist test-dist

all: native win

setup:
	@tools/setup.sh

# Native: the portable core with AddressSanitizer and UBSan, its tests, rovik and the tools.
native: setup
	@[ -f $(NATIVE)/CMakeCache.txt ] || cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=Debug -DROVIK_SANITIZE=ON
	cmake --build $(NATIVE) -j$(JOBS)

# Windows: the manager exe and the Windows tests, cross-compiled.
win: setup
	@[ -f $(WIN)/CMakeCache.txt ] || cmake -S . -B $(WIN) -DCMAKE_TOOLCHAIN_FILE=$(TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release -DROVIK_NATIVE_DIR=$(abspath $(NATIVE))
	cmake --build $(WIN) -j$(JOBS)

test-native: native
	ctest --test-dir $(NATIVE) --output-on-failure -j$(JOBS) -LE dist

# The GUI scenarios drive real windows against timers (the main window's battery
# read, Wine's own message timing): on a loaded machine one may miss a window by a
# few milliseconds. A failed scenario is run once more, and ctest's log says so.
WIN_TESTS = ctest --test-dir $(WIN) --output-on-failure -LE e2e && \
	ctest --test-dir $(WIN) --output-on-failure -L e2e --repeat until-pass:2

test-win: win
	$(WIN_TESTS)

# The release benchmark tree is built (not run) too: a break that only the
# release optimiser reports must not wait for the next `make bench`.
test: native win bench-build
	ctest --test-dir $(NATIVE) --output-on-failure -j$(JOBS) -LE dist
	$(WIN_TESTS)

# Release packages in $(DIST): the Windows installer and a zip of the same files,
# and rovik's .deb, from a native release tree (no sanitizers) and the Windows tree.
dist: win
	@[ -f $(RELEASE)/CMakeCache.txt ] || cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DROVIK_TESTS=OFF
	cmake --build $(RELEASE) --target rovik -j$(JOBS)
	packaging/make-dist.sh $(RELEASE) $(WIN) $(DIST)

# The packages installed: the .deb with dpkg here, the installer in a fresh Wine prefix.
test-dist: dist native
	ctest --test-dir $(NATIVE) --output-on-failure -L dist

run: win native
	tools/run-manager.sh $(WIN) $(NATIVE)

bench-build: setup
	@[ -f $(BENCH)/CMakeCache.txt ] || cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DROVIK_BENCH=ON -DROVIK_TESTS=OFF
	cmake --build $(BENCH) -j$(JOBS)

bench: bench-build
	@[ ! -x bench/run.sh ] || bench/run.sh $(BENCH)

fuzz: setup
	@[ -f $(FUZZ)/CMakeCache.txt ] || CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVIK_FUZZ=ON -DROVIK_TESTS=OFF
	cmake --build $(FUZZ) -j$(JOBS)
	@[ ! -x tests/fuzz/run.sh ] || tests/fuzz/run.sh $(FUZZ)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD)
