# The two entry points: `make run` builds and starts Keldro, `make test`
# builds the sanitized test configuration and runs every test.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test build-release build-test deps bench fuzz clean

deps:
	bash scripts/install-deps

build-release: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELDRO_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build/release -j $(JOBS)

run: build-release
	./build/release/src/app/keldro

build-test: deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELDRO_SANITIZE=ON \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_UNITY_BUILD=$${KELDRO_UNITY:-OFF} $(CMAKE_FLAGS)
	cmake --build build/test -j $(JOBS)

# Under a virtual display when one can be had, so that the real-window tests
# run too; every other test stays on the headless backend.

test: build-test
	cd build/test && $$(command -v xvfb-run >/dev/null 2>&1 && echo xvfb-run -a) env ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 300

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELDRO_TESTS=OFF -DKELDRO_BENCH=ON
	cmake --build build/bench -j $(JOBS)

fuzz: deps
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELDRO_TESTS=OFF -DKELDRO_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build build/fuzz -j $(JOBS)

clean:
	rm -rf build
