# Entry points: `make run` and `make test` on a fresh Debian 12 machine; see README.md.
JOBS ?= $(shell nproc)
ARGS ?=
ZORVAN := build/dev/src/app/zorvan
BENCH := build/dev/bench/zorvan_bench
BENCH_ARGS ?=
# Extra cache settings for the dev build (CI builds its libraries as unity files: half the time).
DEV_ARGS ?=
SOURCE_DIRS := src tests bench

.PHONY: all bootstrap build run test bench asan release fuzz format check clean

all: build

bootstrap:
	@scripts/bootstrap

build: bootstrap
	cmake --preset dev $(DEV_ARGS)
	cmake --build --preset dev -j $(JOBS)

# Only the game itself: the tests and benchmarks need not be built to play.
run: bootstrap
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS) --target zorvan
	$(ZORVAN) $(ARGS)

test: build
	ctest --preset dev -j $(JOBS)

bench: build
	@if [ -x $(BENCH) ]; then $(BENCH) $(BENCH_ARGS); else echo "bench: no benchmarks built yet"; fi

# The seeded mutation fuzzer over every reader of outside data; inputs that crash or hang are kept
# under tests/fuzz/corpus/ (replayed by the tests). FUZZ_ARGS: e.g. --seed 7 or --loads 1000000.
FUZZ_SECONDS ?= 60
FUZZ_ARGS ?=
fuzz: build
	build/dev/tests/zorvan_fuzz run --seconds $(FUZZ_SECONDS) --jobs $(JOBS) $(FUZZ_ARGS)

# ASAN_CTEST_ARGS: e.g. -LE slow, leaving out the long repetitions (the 20-car race) that cover no
# code the scene tests do not.
ASAN_CTEST_ARGS ?=
asan: bootstrap
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS) $(ASAN_CTEST_ARGS)

# What a packager builds: optimised, no tests, warnings reported but not fatal.
release: bootstrap
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

format:
	find $(SOURCE_DIRS) -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | xargs -0 -r clang-format -i

# Every check runs even when one fails, so one pass shows every problem.
check:
	@status=0; scripts/check-format || status=1; scripts/check-layering || status=1; \
		scripts/check-headers -j $(JOBS) || status=1; exit $$status

clean:
	rm -rf build
