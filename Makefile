# A short front for CMake. Every target first installs the Debian packages that are missing.

SOURCES = $(shell find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)

.PHONY: all run test fuzz bench tidy format packages clean

all: packages
	cmake --preset release
	cmake --build --preset release

run: all
	@scripts/demo

test: packages
	@clang-format --dry-run --Werror $(SOURCES)
	cmake --preset check
	cmake --build --preset check
	ctest --preset check -j $(shell nproc)

# Takes FUZZ_SECONDS for each target, FUZZ_JOBS and FUZZ_TARGETS; see scripts/fuzz.
fuzz: packages
	@scripts/install-packages clang-14 libclang-rt-14-dev
	cmake --preset fuzz
	cmake --build --preset fuzz
	@scripts/fuzz $(FUZZ_TARGETS)

bench: all
	cmake --build --preset release --target bench

tidy:
	@scripts/install-packages clang-tidy
	cmake --preset release
	@scripts/tidy

format: packages
	@clang-format -i $(SOURCES)

packages:
	@scripts/install-packages

clean:
	rm -rf build
