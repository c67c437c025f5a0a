# The two commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test deps build bench fuzz sample screenshot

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
