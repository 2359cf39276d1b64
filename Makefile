# make run: install, build, start mirvok (which seeds its catalog on its first start).
# make test: install, build with sanitizers and as make run builds, run every test in both builds.
# make memcheck: the tests that hand memory to C libraries, under valgrind (see the README).
# make bench: release build, run the benchmarks.
# make tsan: install, build with ThreadSanitizer, run the threaded folders' tests and the flows.
# make fuzz: clang build of the fuzz targets, each run for FUZZ_SECONDS (see the README).
# make team-server: build, then run PostgreSQL and the document service for a team (README).
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
CMAKE_GEN := -G Ninja

.PHONY: run test tsan memcheck bench fuzz team-server deps build-release build-test install clean

deps:
	@bash scripts/install-deps

build-release: deps
	cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build/release -j $(JOBS)

run: build-release
	./build/release/mirvok $(ARGS)

team-server: build-release
	bash scripts/team-server $(ARGS)

build-test: deps
	cmake -S . -B build/test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DMIRVOK_SANITIZE=ON
	cmake --build build/test -j $(JOBS)

# The sanitizer build ends pixel storage at guard pages, so a library's store past a buffer
# stops its test there; the build make run starts runs with the C library's heap checks, which
# fill what is allocated and freed.
test: build-test build-release
	cd build/test && MIRVOK_GUARD_PAGES=1 ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure --timeout 900 -j $(JOBS)
	cd build/release && LD_PRELOAD=libc_malloc_debug.so.0 GLIBC_TUNABLES=glibc.malloc.check=3 \
	  MALLOC_PERTURB_=165 ctest --output-on-failure --timeout 900 -j $(JOBS)

# A race halts its test; scripts/tsan.supp silences races inside third-party libraries only.
# A whole-app flow under ThreadSanitizer takes up to 4 GB: as many run side by side as the
# memory free once the build is done holds.
TSAN_CTEST := TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 \
  suppressions=$(CURDIR)/scripts/tsan.supp" ctest --output-on-failure --timeout 900

tsan: deps
	cmake -S . -B build/tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DMIRVOK_TSAN=ON
	cmake --build build/tsan -j $(JOBS) --target tsan_tests
	cd build/tsan && $(TSAN_CTEST) -j $(JOBS) -L '^tsan$$'
	flows=$$(( $$(sh cmake/free-memory-mb.sh) / 4096 )); [ $$flows -ge 1 ] || flows=1; \
	  [ $$flows -le $(JOBS) ] || flows=$(JOBS); \
	  cd build/tsan && $(TSAN_CTEST) -j $$flows -L '^tsan-app$$' -R Flow

# valgrind decodes no AVX-512: where the release build's probe chose it, build/memcheck is the
# same build stopping at AVX2; elsewhere the release build is that build already and is reused.
MEMCHECK_TESTS := mirvok_av_tests mirvok_av_layer_tests mirvok_graphics_tests mirvok_video_tests mirvok_app_startup_tests

memcheck: deps
	cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	@set -e; dir=build/release; \
	if grep -q '^MIRVOK_CPU_X86_64_v4:INTERNAL=1$$' build/release/CMakeCache.txt; then \
	  dir=build/memcheck; \
	  cmake -S . -B $$dir $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRVOK_CPU_LEVELS=v3; \
	fi; \
	cmake --build $$dir -j $(JOBS) --target $(MEMCHECK_TESTS); \
	bash scripts/memcheck $$dir $(JOBS)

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
