# Entry points:
#   make demo   builds the gauges and runs the demonstration scenarios
#   make test   builds everything and runs every test (what CI runs)
#   make art    redraws the committed bitmaps with the art generator
# BUILD selects the build directory (default build/); the Wine prefix
# lives inside it.

BUILD ?= build
JOBS ?= $(shell nproc)
TOOLCHAIN := cmake/i686-w64-mingw32.cmake
export WINEPREFIX := $(abspath $(BUILD))/wineprefix
WITH_WINE := scripts/with-wine

.PHONY: setup configure build test demo art clean

setup:
	@sh scripts/setup.sh

configure: setup
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_TOOLCHAIN_FILE=$(TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@$(WITH_WINE) ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

demo: build
	@$(WITH_WINE) sh scripts/demo.sh $(BUILD)

art: configure
	@cmake --build $(BUILD) --target art_generator
	@$(WITH_WINE) scripts/wine-run $(BUILD)/art/art_generator.exe .

clean:
	rm -rf $(BUILD)
