# Quick start:  make run   (optimised build, starts the simulator here)
#               make test  (sanitizer build, runs every test through CTest
#                           but the slow ones of tests/long)
#               make test-long  (optimised build, the slow tests: billions of
#                           simulated cycles)
#               make install  (optimised build, installed under PREFIX,
#                           default /usr/local; DESTDIR stages it elsewhere)
#               make package  (optimised build for /usr, a .deb and a
#                           .tar.gz in build/package)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Extra cmake arguments of every configuration below, as
# `make test CMAKE_FLAGS=-DZORBU_WERROR=ON`.
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: run build test test-long bench install package clean

build:
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZORBU_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build/release -j $(JOBS)

run: build
	./build/release/zorbu

test:
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DZORBU_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS) -LE long

test-long:
	cmake -S . -B build/long -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build build/long -j $(JOBS) --target long_tests
	cd build/long && ctest --output-on-failure -L long

bench: build
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZORBU_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build/release -j $(JOBS) --target zorbu_bench
	./build/release/zorbu_bench

# The build is configured for PREFIX, so that the pages name the right
# places; DESTDIR (as `make install DESTDIR=/tmp/stage`) is put before it.
install:
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZORBU_TESTS=OFF -DCMAKE_INSTALL_PREFIX="$(PREFIX)" $(CMAKE_FLAGS)
	cmake --build build/release -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install build/release

# The packages install under /usr (the .tar.gz holds bin/ and share/).
package:
	cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DZORBU_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr $(CMAKE_FLAGS)
	cmake --build build/package -j $(JOBS)
	cd build/package && cpack

clean:
	rm -rf build
