# make          builds build/barslide
# make run      builds it and starts it
# make test     builds everything and runs every test, plain and under the sanitizers
# make bench    builds the benchmarks and runs them
# make install  installs barslide under PREFIX (by default /usr/local), inside DESTDIR if set,
#               built and stripped as the package is
# make uninstall removes what make install installed, and the folders it made if left empty
# make package  builds the Debian source package and its packages with dpkg-buildpackage, from a
#               copy of the tree: build/barslide_<version>_<arch>.deb, its -dbgsym, .dsc, .changes

BUILD := build
SANITIZED := build-sanitized
JOBS ?= $(shell nproc)
# The tests, benchmarks and fuzzer need packages that running barslide does not.
TESTS := OFF

.PHONY: all run test bench install uninstall package deps-run deps-package deps-test build sanitized clean

all: deps-run build

deps-run:
	@bash scripts/ensure-deps run

deps-package:
	@bash scripts/ensure-deps package

deps-test:
	@bash scripts/ensure-deps test

build:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBARSLIDE_TESTS=$(TESTS) $(CONFIG) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

sanitized:
	@cmake -S . -B $(SANITIZED) -DCMAKE_BUILD_TYPE=Debug -DBARSLIDE_SANITIZE=ON -DBARSLIDE_TESTS=ON >/dev/null
	@cmake --build $(SANITIZED) -j $(JOBS)

run: all
	./$(BUILD)/barslide

# The tests also fuzz the resource parser, which needs clang (installed by deps-test). Both
# passes run whatever the first gives, and the last lines sum them up.
test: deps-test
	@bash scripts/test-passes $(BUILD) $(SANITIZED) $(JOBS)

bench: TESTS = ON
bench: deps-test build
	./$(BUILD)/bench/frame_bench
	./$(BUILD)/bench/text_bench
	./$(BUILD)/bench/screen_changes

install: all
	DESTDIR="$(DESTDIR)" bash scripts/install install "$(BUILD)" "$(PREFIX)"

uninstall:
	bash scripts/install uninstall "$(BUILD)"

package: deps-package
	bash scripts/package $(BUILD) $(JOBS)

clean:
	rm -rf $(BUILD) $(SANITIZED)
