# make scan: scan a page from the simulated scanner to a BMP file.
# make test: build everything and run every test.
# Both install what is missing on a Debian machine first.

BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all setup configure build test scan bench clean

all: build

setup:
	@tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

# Under parallel load Wine itself now and then fails to end a test program
# after every test of it has passed (a crash or a hang in its exit); wine-run
# runs such a program once more, and the run ends with the list of those
# reruns.
test: build
	@rm -f $(BUILD)/reruns.log
	@rc=0; WINE_RUN_RERUN_LOG=$(abspath $(BUILD))/reruns.log \
	    tools/wine-session $(BUILD) ctest -j$(JOBS) --output-on-failure --timeout 300 || rc=$$?; \
	if [ -s $(BUILD)/reruns.log ]; then \
	    echo "Reruns after Wine died at a test program's exit:"; cat $(BUILD)/reruns.log; \
	else \
	    echo "No test was rerun."; \
	fi; \
	exit $$rc

# The scan command and the benchmark run in a prefix of their own: nothing a
# test plants reaches the scanner's calibration store there.
scan: build
	@tools/wine-session --user $(BUILD) ./wine-run bin/twscan.exe $(SCAN_ARGS)

# A page's driver CPU time against its paper time, and its memory, per mode,
# resolution and transfer mechanism.
bench: build
	@tools/wine-session --user $(BUILD) sh ../bench/run.sh

clean:
	rm -rf $(BUILD)
