# SPDX-License-Identifier: GPL-3.0-or-later
# The two commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test deps build bench fuzz sample screenshot package package-install-test

deps:
	@bash tools/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

sample: build
	@bash tools/make-sample-db.sh

run: sample
	cd samples && ../$(BUILD)/app/vintrel

test: deps
	@bash tools/run-tests.sh

bench: build
	@bash tools/run-benchmarks.sh

fuzz: deps
	@bash tools/run-fuzzers.sh $(FUZZ_SECONDS)

# The Debian package, built in $(BUILD) (vintrel_<version>-1_<arch>.deb).
package: build
	@cmake --build $(BUILD) --target package

# Installs that package on this machine with apt-get, checks it and removes it again.
package-install-test: package
	@bash tools/package-install-test.sh $(BUILD)
