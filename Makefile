# Thin wrapper over CMake presets. `make run` and `make test` are the two entry points.
.PHONY: deps configure build build-asan programs test run bench check-includes format clean

# Compile jobs at once, which cmake --build reads from the environment: CMAKE_BUILD_PARALLEL_LEVEL
# when it is set, else one per processor, bounded by the memory the preset's compiles take
# (scripts/build-jobs). scripts/test chooses per preset in the same way.
ifdef CMAKE_BUILD_PARALLEL_LEVEL
export CMAKE_BUILD_PARALLEL_LEVEL
endif
jobs = $(or $(CMAKE_BUILD_PARALLEL_LEVEL),$(shell scripts/build-jobs $(1)))

deps:
	@scripts/install-deps

configure: deps
	@echo "configure: build/default (cmake --preset default); $(call jobs,default) compile jobs at once"
	@cmake --preset default >/dev/null

build: configure
	@CMAKE_BUILD_PARALLEL_LEVEL=$(call jobs,default) cmake --build --preset default

build-asan: deps
	@echo "configure: build/asan (cmake --preset asan); $(call jobs,asan) compile jobs at once"
	@cmake --preset asan >/dev/null
	@CMAKE_BUILD_PARALLEL_LEVEL=$(call jobs,asan) cmake --build --preset asan

# Only what a run needs: the three programs and their bundle, no tests or benchmarks.
programs: configure
	@CMAKE_BUILD_PARALLEL_LEVEL=$(call jobs,default) cmake --build --preset default --target programs

check-includes:
	@scripts/check-includes

# The quick preset first, then the sanitizer one, then short fuzz runs; see scripts/test.
test: deps check-includes
	@scripts/test default asan fuzz

run: programs
	@scripts/run

bench: configure
	@CMAKE_BUILD_PARALLEL_LEVEL=$(call jobs,default) cmake --build --preset default --target benchmarks
	@for b in build/default/bench/*_bench; do echo "== $$b"; $$b; done

format:
	@find src tests bench fuzz -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	@rm -rf build
