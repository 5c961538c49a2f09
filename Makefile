# Velopak build entry points.  Every target installs what it needs first.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
XVFB := xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp"

.PHONY: deps native win test test-native test-win run bench fuzz dist screenshots clean

deps:
	@scripts/deps.sh

native: deps
	cmake --preset native >/dev/null
	cmake --build --preset native -j $(JOBS)

test-native: native
	ctest --preset native

# The whole Windows phase runs in one Wine session inside one virtual display.
test-win: deps
	$(XVFB) scripts/win-phase.sh test

test: test-native test-win

win: deps
	$(XVFB) scripts/win-phase.sh build

# make run: a demo on the first run; DIR=folder starts on a folder; ARGS are velopak.exe's arguments.
run: deps
	@DIR="$(DIR)" scripts/run.sh $(ARGS)

bench: deps native win
	@scripts/bench.sh

# libFuzzer targets with ASan and UBSan, one after the other (not part of `make test`);
# FUZZ_SECONDS per target.  scripts/fuzz.sh installs clang and libFuzzer when they are missing.
FUZZ_SECONDS ?= 60
fuzz:
	FUZZ_JOBS=$(JOBS) scripts/fuzz.sh $(FUZZ_SECONDS)

screenshots: deps
	$(XVFB) scripts/win-phase.sh screenshots

# dist/velopak-<version>-setup.exe (NSIS installer) and dist/velopak-<version>-portable.zip.
dist: deps
	$(XVFB) scripts/win-phase.sh dist

clean:
	rm -rf build
