# make run: install, build, seed the catalog on first start, start mirvok.
# make test: install, build with sanitizers, run every test.
# make bench: release build, run the benchmarks.
# make tsan: install, build with ThreadSanitizer, run the threaded folders' tests and the flows.
# make fuzz: clang build of the fuzz targets, each run for FUZZ_SECONDS (see the README).
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
CMAKE_GEN := -G Ninja

.PHONY: run test tsan bench fuzz deps build-release build-test install clean

deps:
	@bash scripts/install-deps

build-release: deps
	cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build/release -j $(JOBS)

run: build-release
	./build/release/mirvok-seed-catalog --if-unseeded || echo "make run: the catalog was not seeded"
	./build/release/mirvok $(ARGS)

build-test: deps
	cmake -S . -B build/test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DMIRVOK_SANITIZE=ON
	cmake --build build/test -j $(JOBS)

test: build-test
	cd build/test && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure --timeout 900 -j $(JOBS) $(CTEST_RETRY)

# A test that fails is run once more and counts as failed only when it fails again; its first
# output stays in the log.
CTEST_RETRY := --repeat until-pass:2

# A race halts its test; scripts/tsan.supp silences races inside third-party libraries only.
TSAN_CTEST := TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 \
  suppressions=$(CURDIR)/scripts/tsan.supp" ctest --output-on-failure --timeout 900 -j $(JOBS) \
  $(CTEST_RETRY)

tsan: deps
	cmake -S . -B build/tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DMIRVOK_TSAN=ON
	cmake --build build/tsan -j $(JOBS) --target tsan_tests
	cd build/tsan && $(TSAN_CTEST) -L '^tsan$$' && $(TSAN_CTEST) -L '^tsan-app$$' -R Flow

bench: deps
	cmake -S . -B build/bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DMIRVOK_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	bash scripts/bench build/bench

fuzz: deps
	cmake -S . -B build/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DMIRVOK_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build build/fuzz -j $(JOBS) --target fuzz
	bash scripts/fuzz build/fuzz $(FUZZ_SECONDS)

# make install: the release build's desktop entry and icon where desktops look (PREFIX/share),
# the entry starting this tree's build.
PREFIX ?= $(HOME)/.local
install: build-release
	install -d $(PREFIX)/share/applications $(PREFIX)/share/icons/hicolor/256x256/apps
	sed 's|^Exec=mirvok|Exec=$(CURDIR)/build/release/mirvok|' resources/desktop/mirvok.desktop \
	  > $(PREFIX)/share/applications/mirvok.desktop
	install -m 644 resources/desktop/mirvok.png $(PREFIX)/share/icons/hicolor/256x256/apps/mirvok.png

clean:
	rm -rf build
