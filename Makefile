# The two entry points of the project. Each does all of its own set-up on a fresh machine.
#   make run   - installs what is missing, builds, and plays the main scene headless
#   make test  - installs what is missing, builds normally and with the sanitizers, runs all tests

JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
RUN_ARGS ?= portal --seconds 300 --trace $(BUILD)/portal_visit.csv \
  --snapshots $(BUILD)/snapshots --at 1,2,5,15,200,225,289

.PHONY: run test bootstrap build build-asan test-normal test-asan bench clean

bootstrap:
	tools/bootstrap.sh

build: bootstrap
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

build-asan: bootstrap
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMINDFUL_SANITIZE=ON -DMINDFUL_BENCHMARKS=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/mindful $(RUN_ARGS)

test-normal: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

test-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure

test: test-normal test-asan

bench: build
	for b in $(BUILD)/bench/*_bench; do $$b; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
