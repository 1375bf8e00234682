# Quick start:  make run   (optimised build, starts the simulator here)
#               make test  (sanitizer build, runs every test through CTest)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run build test bench clean

build:
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZORBU_TESTS=OFF
	cmake --build build/release -j $(JOBS)

run: build
	./build/release/zorbu

test:
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DZORBU_SANITIZE=ON
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

bench: build
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZORBU_TESTS=OFF
	cmake --build build/release -j $(JOBS) --target zorbu_bench
	./build/release/zorbu_bench

clean:
	rm -rf build
