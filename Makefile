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

# The tests also fuzz the resource parser, which needs clang (installed by deps-test).
# Both passes run whatever the first gives; the last lines sum them up, each pass and then
# both ("N passed, M failed"), and the status fails if either did.
test: deps-test
	@results=$$(mktemp -d); status=0; passed=0; failed=0; line=; \
	for pass in plain sanitized; do \
	    if [ $$pass = plain ]; then target=build dir=$(BUILD) asan=; \
	    else target=sanitized dir=$(SANITIZED) asan=detect_leaks=0; fi; \
	    if $(MAKE) --no-print-directory $$target TESTS=ON CONFIG=-DBARSLIDE_FUZZ=ON; then \
	        { (cd $$dir && ASAN_OPTIONS=$$asan ctest --output-on-failure -j $(JOBS)); echo $$? >$$results/rc; } \
	            | tee $$results/log; \
	        counts=$$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$$/\1 \2/p' $$results/log); \
	        if [ -n "$$counts" ]; then \
	            set -- $$counts; passed=$$((passed + $$2 - $$1)); failed=$$((failed + $$1)); \
	            said="$$(($$2 - $$1)) passed, $$1 failed"; \
	        else status=1; said="no tests ran"; fi; \
	        [ "$$(cat $$results/rc)" = 0 ] || { status=1; [ -n "$$counts" ] || said="$$said (ctest failed)"; }; \
	    else status=1; said="not built"; fi; \
	    line="$${line:+$$line; }$$pass: $$said"; \
	done; \
	rm -rf $$results; echo "$$line"; echo "$$passed passed, $$failed failed"; exit $$status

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
