# The project's commands. Each one installs what is missing first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: run test test-sanitize build deps clean install bench fuzz

run: build
	$(BUILD_DIR)/src/app/quendo

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	fuzz/run.sh 5

# The whole suite once more with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUENDO_SANITIZE=ON
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD_DIR)

bench: deps
	scripts/install-deps.sh bench
	bench/run.sh

fuzz: deps
	fuzz/run.sh 60

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build $(BUILD_DIR) -j $(JOBS)

deps:
	scripts/install-deps.sh

clean:
	rm -rf $(BUILD_DIR) build-sanitize build-release build-fuzz
