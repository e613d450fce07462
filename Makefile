# Two entry points: `make run` builds and starts korvid, `make test` builds and runs every test.
#
# Sources are globbed, and CMake's automoc does not notice a Q_OBJECT header that a re-glob added to an
# existing build folder; dropping the autogen stamps makes it rescan (it regenerates only what changed).
RESCAN = find $(1) -path '*_autogen/timestamp' -delete 2>/dev/null || true
JOBS ?= $(shell nproc)
GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: run build test deps asan bench clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B build/release $(GEN) -DCMAKE_BUILD_TYPE=Release -DKORVID_TESTS=OFF -DKORVID_BENCH=OFF >/dev/null
	$(call RESCAN,build/release)
	cmake --build build/release -j $(JOBS) --target korvid

run: build
	./build/release/src/korvid

test: deps
	cmake -S . -B build/test $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	$(call RESCAN,build/test)
	cmake --build build/test -j $(JOBS)
	bash scripts/with-display.sh ctest --test-dir build/test --output-on-failure -j $(JOBS)

asan: deps
	cmake -S . -B build/asan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DKORVID_ASAN=ON -DKORVID_BENCH=OFF >/dev/null
	$(call RESCAN,build/asan)
	cmake --build build/asan -j $(JOBS)
	# A small quarantine keeps freed memory from counting as growth in the memory-bound tests.
	ASAN_OPTIONS=quarantine_size_mb=8:detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	  bash scripts/with-display.sh ctest --test-dir build/asan --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build/release $(GEN) -DCMAKE_BUILD_TYPE=Release -DKORVID_TESTS=OFF -DKORVID_BENCH=ON >/dev/null
	$(call RESCAN,build/release)
	cmake --build build/release -j $(JOBS)

clean:
	rm -rf build
