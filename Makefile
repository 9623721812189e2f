# The two entry points: `make run` builds and starts Keldro, `make test`
# builds the sanitized test configuration and runs every test.
JOBS ?= $(shell nproc)
# The test build refuses warnings; the program's own build only shows them
# (WERROR=ON refuses them there too, as CI builds it), so that another
# compiler's new warnings never stop `make run`.
WERROR ?= OFF
CMAKE_FLAGS ?=

.PHONY: run test build-release build-test build-reltest test-release deps deps-test bench fuzz fuzz-run measure screenshots print-template clean

deps:
	bash scripts/install-deps

deps-test:
	bash scripts/install-deps test

build-release: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELDRO_TESTS=OFF -DKELDRO_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build build/release -j $(JOBS)

# Without a display the program says so in one line and ends; that is not a
# failure of `make run`.
run: build-release
	@./build/release/src/app/keldro || test -z "$$DISPLAY"

# The test build: clang (the test programs compile in about a quarter of
# GCC's time, the libraries in about the same), sanitizers, -Og, line tables
# only, and the libraries as shared objects (statically, every test program
# carried its own copy of them: some 12 GB of build tree). The program's own
# build stays with the system compiler.
build-test: deps-test
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELDRO_SANITIZE=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" -DKELDRO_SHARED_LIBS=ON \
	  -DKELDRO_UNITY=$${KELDRO_UNITY:-ON} -DKELDRO_WERROR=ON $(CMAKE_FLAGS)
	cmake --build build/test -j $(JOBS)

# Under a virtual display when one can be had, so that the real-window tests
# run too; every other test stays on the headless backend.
test: build-test
	cd build/test && $$(command -v xvfb-run >/dev/null 2>&1 && echo xvfb-run -a) env ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:handle_sigill=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 300

# The suite against the optimised build, without sanitizers: faults that show
# only there (a value read before it is set, an order of evaluation the
# optimiser chose) fail here. Not part of `make test`; the invariant checks
# are off, as in the program. The libraries compile as the program's own
# build compiles them (static, no debug information), so the compiler cache
# serves them from that build.
build-reltest: deps-test
	cmake -S . -B build/reltest -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELDRO_TESTS=ON \
	  -DKELDRO_WERROR=ON $(CMAKE_FLAGS)
	cmake --build build/reltest -j $(JOBS)

test-release: build-reltest
	cd build/reltest && $$(command -v xvfb-run >/dev/null 2>&1 && echo xvfb-run -a) \
	  ctest --output-on-failure -j $(JOBS) --timeout 300

bench: deps-test
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELDRO_TESTS=OFF -DKELDRO_BENCH=ON
	cmake --build build/bench -j $(JOBS)

# Optimised as the test build's libraries are, and its libraries compiled
# in batches as there: a whole program start per input (the window settings)
# ran at a few inputs a minute unoptimised.
fuzz: deps-test
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELDRO_TESTS=OFF -DKELDRO_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DKELDRO_UNITY=ON
	cmake --build build/fuzz -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS from its seeds (fuzz/seeds.txt); what
# they find lands in build/fuzz/findings/.
FUZZ_SECONDS ?= 60
fuzz-run: fuzz
	bash scripts/run-fuzz $(FUZZ_SECONDS)

# Clean build and test run as CI sees it (two cores, no compiler cache),
# with wall and CPU time per step.
measure: deps-test
	bash scripts/measure-build

# The README's pictures of the main window: every page drawn headless on the
# simulated detector's data (build/screenshots/), the ones the README shows
# copied to docs/screenshots/. Not part of the build.
screenshots: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELDRO_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build/release -j $(JOBS) --target keldro_screenshots
	./build/release/tools/screenshots/keldro_screenshots build/screenshots
	mkdir -p docs/screenshots
	cp build/screenshots/preferences.png build/screenshots/modes.png build/screenshots/pattern-editor.png \
	  build/screenshots/pattern-editor-details.png build/screenshots/print-preview.png docs/screenshots/

# The print form's template (resources/RCDATA/PRINTTEMPLATE.bin), authored in
# code by tools/print-template/; the program's tests check the file against it.
print-template: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELDRO_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build/release -j $(JOBS) --target keldro_print_template
	./build/release/tools/print-template/keldro_print_template resources/RCDATA/PRINTTEMPLATE.bin

clean:
	rm -rf build
