# Thin wrapper over CMake presets. `make run` and `make test` are the two entry points.
.PHONY: deps build build-asan test run bench check-includes format clean

deps:
	@scripts/install-deps

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default

build-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan

check-includes:
	@scripts/check-includes

test: build build-asan check-includes
	@ctest --preset asan
	@ctest --preset default

run: build
	@scripts/run

bench: build
	@cmake --build --preset default --target benchmarks
	@for b in build/default/bench/*_bench; do echo "== $$b"; $$b; done

format:
	@find src tests bench fuzz -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	@rm -rf build
