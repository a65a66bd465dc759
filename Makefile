# make        builds build/barslide
# make run    builds it and starts it
# make test   builds everything and runs every test, plain and under the sanitizers

BUILD := build
SANITIZED := build-sanitized
JOBS ?= $(shell nproc)

.PHONY: all run test deps-run deps-test build sanitized bench clean

all: deps-run build

deps-run:
	@bash scripts/ensure-deps run

deps-test:
	@bash scripts/ensure-deps test

build:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CONFIG) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

sanitized:
	@cmake -S . -B $(SANITIZED) -DCMAKE_BUILD_TYPE=Debug -DBARSLIDE_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZED) -j $(JOBS)

run: all
	./$(BUILD)/barslide

# The tests also fuzz the resource parser, which needs clang (installed by deps-test).
test: CONFIG = -DBARSLIDE_FUZZ=ON
test: deps-test build sanitized
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(SANITIZED) && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS)

bench: deps-test build
	./$(BUILD)/bench/frame_bench
	./$(BUILD)/bench/text_bench

clean:
	rm -rf $(BUILD) $(SANITIZED)
