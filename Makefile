# Front door. Every target does the set-up it needs first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: setup configure build test play bench soak sanitize fuzz fleet clean

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

play: build
	@bash scripts/play.sh $(BUILD_DIR)

bench: build
	@bash scripts/bench.sh $(BUILD_DIR)

soak: build
	@bash scripts/soak.sh $(BUILD_DIR)

# A local Redis and three room servers on loopback, until Ctrl-C.
fleet: build
	@bash scripts/fleet.sh $(BUILD_DIR)

# Own build folders (build-sanitize/, build-fuzz/): the sanitizers change
# every object file.
sanitize: setup
	@bash scripts/sanitize.sh

fuzz: setup
	@bash scripts/fuzz.sh

clean:
	rm -rf $(BUILD_DIR)
