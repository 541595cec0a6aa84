# The project's commands. Each one installs what is missing first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: run test build deps clean install bench fuzz

run: build
	$(BUILD_DIR)/src/app/quendo

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	fuzz/run.sh 5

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
	rm -rf $(BUILD_DIR)
