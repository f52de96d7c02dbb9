# The two entry points of the project. Each does all of its own set-up on a fresh machine.
#   make run   - installs what is missing, builds, and plays the main scene headless
#   make test  - installs what is missing, builds normally and with the sanitizers, runs all tests
#                and each fuzz target for FUZZ_SECONDS (20) seconds; make fuzz-long runs them for 5 min

JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 20
RUN_ARGS ?= portal --seconds 300 --trace $(BUILD)/portal_visit.csv \
  --snapshots $(BUILD)/snapshots --at 1,2,5,15,200,225,289

.PHONY: run test bootstrap build build-asan build-fuzz test-normal test-asan test-fuzz fuzz-long \
  bench clean

bootstrap:
	tools/bootstrap.sh

build: bootstrap
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

build-asan: bootstrap
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMINDFUL_SANITIZE=ON -DMINDFUL_BENCHMARKS=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The fuzz targets of fuzz/, built by clang with libFuzzer and the sanitizers; run all at once.
build-fuzz: bootstrap
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DMINDFUL_FUZZ=ON -DMINDFUL_BENCHMARKS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

run: build
	$(BUILD)/app/mindful $(RUN_ARGS)

test-normal: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

# LeakSanitizer stops every thread at exit; with one software rasterizer thread per core in each
# of the parallel GPU tests its tracer now and then crashes, so the sanitized run keeps them few.
test-asan: build-asan
	LP_NUM_THREADS=4 ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure

test-fuzz: build-fuzz
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-long: build-fuzz
	fuzz/run.sh $(FUZZ_BUILD) 300

test: test-normal test-asan test-fuzz

bench: build
	for b in $(BUILD)/bench/*_bench; do $$b; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
