# Thin wrapper over CMake presets. `make run` and `make test` are the two entry points.
.PHONY: deps configure build build-asan programs test run bench check-includes format clean

# Compile jobs at once: one per processor, bounded by the available memory (scripts/build-jobs).
# cmake --build, and so every build below and in scripts/, reads it from the environment.
ifndef CMAKE_BUILD_PARALLEL_LEVEL
CMAKE_BUILD_PARALLEL_LEVEL := $(shell scripts/build-jobs)
endif
export CMAKE_BUILD_PARALLEL_LEVEL

deps:
	@scripts/install-deps

configure: deps
	@echo "configure: build/default (cmake --preset default); $(CMAKE_BUILD_PARALLEL_LEVEL) compile jobs at once"
	@cmake --preset default >/dev/null

build: configure
	@cmake --build --preset default

build-asan: deps
	@echo "configure: build/asan (cmake --preset asan); $(CMAKE_BUILD_PARALLEL_LEVEL) compile jobs at once"
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan

# Only what a run needs: the three programs and their bundle, no tests or benchmarks.
programs: configure
	@cmake --build --preset default --target programs

check-includes:
	@scripts/check-includes

# The quick preset first, then the sanitizer one, then short fuzz runs; see scripts/test.
test: deps check-includes
	@scripts/test default asan fuzz

run: programs
	@scripts/run

bench: configure
	@cmake --build --preset default --target benchmarks
	@for b in build/default/bench/*_bench; do echo "== $$b"; $$b; done

format:
	@find src tests bench fuzz -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	@rm -rf build
