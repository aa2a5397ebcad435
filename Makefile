# The two commands of the README: `make run` and `make test`.
BUILD ?= build
WORKDIR ?= work
JOBS ?= $(shell nproc)

.PHONY: run test build deps bench fuzz measure clean

deps:
	@scripts/install-deps.sh

build: deps
	@BUILD=$(BUILD) scripts/configure.sh
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/prepare-workdir.sh $(WORKDIR)
	cd $(WORKDIR) && ../$(BUILD)/app/Pradomeris

test:
	@WITH_FIREBIRD=1 scripts/install-deps.sh
	@BUILD=$(BUILD) scripts/firebird-start.sh
	@BUILD=$(BUILD) scripts/configure.sh
	@cmake --build $(BUILD) -j $(JOBS)
	@BUILD=$(BUILD) JOBS=$(JOBS) scripts/run-tests.sh

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target bench
	@for b in $(BUILD)/bench/*; do [ -x "$$b" ] && [ -f "$$b" ] && "$$b"; done

# Where the time of `make test` goes: a cold build in build-measure with each
# compile and link timed in processor seconds, then every test's time.
measure:
	@WITH_FIREBIRD=1 scripts/install-deps.sh
	@JOBS=$(JOBS) scripts/measure-build.sh

# Fuzz targets of the file readers (clang; not part of `make test` nor CI):
# FUZZ_SECONDS per target, 60 by default (e.g. make fuzz FUZZ_SECONDS=600).
FUZZ_SECONDS ?= 60
fuzz:
	@FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) scripts/fuzz.sh

clean:
	rm -rf $(BUILD)
