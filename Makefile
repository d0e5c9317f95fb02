# Orvane: build and test entry points.
#
#   make test    install what is missing (scripts/deps.sh), then configure,
#                build and test the host and win32 presets
#   make host    the host preset alone (Linux -m32, ASan + UBSan)
#   make win32   the win32 preset alone (i686 MinGW-w64, tests under Wine)
#   make threads the threads preset alone: the multi-threaded parts (locks,
#                per-thread registries, COM use count, streamed sounds)
#                built natively with ThreadSanitizer
#   make deps    only scripts/deps.sh
#   make fuzz    fuzz every loader for FUZZ_SECONDS (fuzz/Makefile)
#   make run     build the win32 preset and play the demo game
#                (examples/demo, built with orvc build into build/run/game)
#                with Orvane.exe under Wine; without a display, a few
#                seconds under Xvfb with screenshots in build/run/.
#                GAME=dir plays another game source folder (main.orv) or
#                game folder (main.ac); PROGRAM=file runs a program with
#                orvc.exe run instead (examples/primes/main.orv, say);
#                WATCH=1 builds and restarts the game (GAME or the demo)
#                each time one of its files is saved (scripts/watch.sh)
#
# JOBS sets the build and test parallelism (default: number of cores).

JOBS ?= $(shell nproc)

.PHONY: test host win32 threads deps run build-host build-win32 build-threads build-kit

GAME ?=
PROGRAM ?=
WATCH ?=

test: deps
	@status=0; start=$$(date +%s); \
	$(MAKE) --no-print-directory build-host && ctest --preset host -j$(JOBS) --no-tests=error || status=1; \
	mid=$$(date +%s); \
	$(MAKE) --no-print-directory build-threads && ctest --preset threads -j$(JOBS) --no-tests=error || status=1; \
	mid2=$$(date +%s); \
	$(MAKE) --no-print-directory build-win32 && ctest --preset win32 -j$(JOBS) --no-tests=error || status=1; \
	end=$$(date +%s); \
	echo "make test: host stage $$((mid - start)) s, threads stage $$((mid2 - mid)) s, win32 stage $$((end - mid2)) s"; \
	if [ $$status -ne 0 ]; then echo "make test: FAILED (see above)"; fi; \
	exit $$status

host: deps build-host
	ctest --preset host -j$(JOBS) --no-tests=error

win32: deps build-win32
	ctest --preset win32 -j$(JOBS) --no-tests=error

threads: deps build-threads
	ctest --preset threads -j$(JOBS) --no-tests=error

deps:
	scripts/deps.sh

# Only what playing needs (the engine, the tools, the shipped plug-ins): the
# "kit" target, not the test programs.
run: deps build-kit
ifneq ($(PROGRAM),)
	@echo "make run: orvc.exe run $(PROGRAM) (Windows build, under Wine)"
	@cmake/wine-run.sh build/win32/bin/orvc.exe run "$(PROGRAM)"
else ifneq ($(WATCH),)
	@BUILD=build/win32 OUT=build/run scripts/watch.sh "$(GAME)"
else
	@BUILD=build/win32 OUT=build/run examples/demo/play.sh "$(GAME)"
endif

build-host:
	cmake --preset host
	cmake --build --preset host -j$(JOBS)

build-threads:
	cmake --preset threads
	cmake --build --preset threads -j$(JOBS)

build-win32:
	cmake --preset win32
	cmake --build --preset win32 -j$(JOBS)

build-kit:
	cmake --preset win32
	cmake --build --preset win32 -j$(JOBS) --target kit

# make fuzz FUZZ_SECONDS=N, make fuzz-replay: the loaders' fuzz harnesses.
include fuzz/Makefile
