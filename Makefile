# The two commands of the README: `make run` and `make test`.
BUILD ?= build
# The tests' own build: built for the tests, not for running the program
# (see CMAKE_CXX_FLAGS_CI in CMakeLists.txt).
TEST_BUILD ?= build-test
WORKDIR ?= work
# One compile of the test build takes up to about 1.5 GB (the largest of the
# program's own build about 2 GB): on a machine with
# many cores and little memory, fewer jobs than cores, so none is killed.
JOBS ?= $(shell n=$$(nproc); m=$$(awk '/^MemAvailable:/ { print int($$2 / 1600000) }' /proc/meminfo); \
          [ "$${m:-0}" -ge 1 ] || m=1; [ "$$m" -lt "$$n" ] && n=$$m; echo $$n)

.PHONY: run test build deps bench fuzz measure clean

deps:
	@scripts/install-deps.sh

# The program alone and what it links: the tests are built by `make test`.
build: deps
	@BUILD=$(BUILD) scripts/configure.sh
	@cmake --build $(BUILD) -j $(JOBS) --target pradomeris

run: build
	@scripts/prepare-workdir.sh $(WORKDIR)
	cd $(WORKDIR) && ../$(BUILD)/app/Pradomeris

test:
	@WITH_FIREBIRD=1 scripts/install-deps.sh
	@BUILD=$(TEST_BUILD) scripts/firebird-start.sh
	@BUILD=$(TEST_BUILD) BUILD_TYPE=CI scripts/configure.sh
	@cmake --build $(TEST_BUILD) -j $(JOBS)
	@BUILD=$(TEST_BUILD) JOBS=$(JOBS) scripts/run-tests.sh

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
	rm -rf $(BUILD) $(TEST_BUILD)
