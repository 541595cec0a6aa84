# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# The project's commands. Each one installs what is missing first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
# The test commands build with warnings as errors (QUENDO_WERROR), as CI does; the others
# leave the build's setting as it is. `make test WERROR=OFF` turns it off.
WERROR ?=
test test-sanitize: WERROR = ON

.PHONY: run test test-sanitize build build-clang deps clean install bench fuzz format-check tidy \
	deb test-package

# Builds the window's program alone, then starts it.
run: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target quendo
	$(BUILD_DIR)/src/app/quendo

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	QUENDO_WERROR=$(WERROR) fuzz/run.sh --smoke 20000

# The whole suite once more with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUENDO_SANITIZE=ON \
		$(if $(WERROR),-DQUENDO_WERROR=$(WERROR))
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS)

# A release build's programs are installed stripped; the other build types keep their symbols
# for the debugger.
install: build
	cmake --install $(BUILD_DIR) $(if $(filter Release MinSizeRel,$(BUILD_TYPE)),--strip)

bench: deps
	scripts/install-deps.sh bench
	bench/run.sh

fuzz: deps
	fuzz/run.sh 60

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
		$(if $(WERROR),-DQUENDO_WERROR=$(WERROR))
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The whole tree once more with clang, warnings as errors; builds only, runs nothing.
build-clang: deps
	cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_CXX_COMPILER=clang++ \
		-DQUENDO_WERROR=ON
	cmake --build build-clang -j $(JOBS)

# Every C++ file against the committed .clang-format, listing the files that differ; then every
# file's licence and copyright (REUSE).
format-check: deps
	find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 \
		| xargs -0 clang-format --dry-run -Werror
	reuse lint --quiet || reuse lint

# The committed .clang-tidy over the sources, with each build's compile commands; fails on
# any finding.
tidy: build
	scripts/install-deps.sh tidy
	cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
		>/dev/null
	run-clang-tidy -p $(BUILD_DIR) -quiet -j $(JOBS) '^$(CURDIR)/(src|tests|bench)/'
	run-clang-tidy -p build-fuzz -quiet -j $(JOBS) '^$(CURDIR)/fuzz/'

# The Debian package (debian/), built from a fresh copy of the sources into build-deb/ and
# checked by lintian.
deb: deps
	scripts/install-deps.sh deb
	scripts/build-deb.sh build-deb $(JOBS)

# That package installed with apt-get, checked where it lands, then purged (needs root; skips
# without it). The log is build-deb/test-package.log.
test-package: deb
	tests/package/check.sh build-deb

deps:
	scripts/install-deps.sh

clean:
	rm -rf $(BUILD_DIR) build-sanitize build-release build-fuzz build-clang build-deb
