# Orvane: build and test entry points.
#
#   make test    install what is missing (scripts/deps.sh), then configure,
#                build and test the host, win32 and win64check presets
#   make host    the host preset alone (Linux -m32, ASan + UBSan)
#   make win32   the win32 preset alone (i686 MinGW-w64, tests under Wine)
#   make win64check  the x86-64 check build alone: the Windows code without
#                32-bit assumptions, tests under 64-bit Wine
#   make deps    only scripts/deps.sh
#   make run     build and run a game program on the engine's virtual machine:
#                PROGRAM (default examples/primes/main.orv, a source or a
#                precompiled .ac) with orvc.exe under Wine where Wine runs,
#                else with the host build's orvc
#
# JOBS sets the build and test parallelism (default: number of cores).

JOBS ?= $(shell nproc)

.PHONY: test host win32 win64check deps run build-host build-win32 build-win64check

PROGRAM ?= examples/primes/main.orv

test: deps
	@status=0; \
	$(MAKE) --no-print-directory build-host && ctest --preset host -j$(JOBS) --no-tests=error || status=1; \
	$(MAKE) --no-print-directory build-win32 && ctest --preset win32 -j$(JOBS) --no-tests=error || status=1; \
	cmake/wine-run.sh --check || echo "make test: WARNING: the Windows tests were built but skipped on this machine"; \
	$(MAKE) --no-print-directory build-win64check && ctest --preset win64check -j$(JOBS) --no-tests=error || status=1; \
	if [ $$status -ne 0 ]; then echo "make test: FAILED (see above)"; fi; \
	exit $$status

host: deps build-host
	ctest --preset host -j$(JOBS) --no-tests=error

win32: deps build-win32
	ctest --preset win32 -j$(JOBS) --no-tests=error
	@cmake/wine-run.sh --check || echo "make win32: WARNING: the Windows tests were built but skipped on this machine"

win64check: deps build-win64check
	ctest --preset win64check -j$(JOBS) --no-tests=error

deps:
	scripts/deps.sh

run: deps
	@if cmake/wine-run.sh --check >/dev/null 2>&1; then \
	  $(MAKE) --no-print-directory build-win32 && \
	  echo "make run: orvc.exe run $(PROGRAM) (Windows build, under Wine)" && \
	  cmake/wine-run.sh build/win32/bin/orvc.exe run "$(PROGRAM)"; \
	else \
	  $(MAKE) --no-print-directory build-host && \
	  echo "make run: orvc run $(PROGRAM) (host build; Wine cannot run on this machine)" && \
	  ASAN_OPTIONS=detect_leaks=0 build/host/bin/orvc run "$(PROGRAM)"; \
	fi

build-host:
	cmake --preset host
	cmake --build --preset host -j$(JOBS)

build-win32:
	cmake --preset win32
	cmake --build --preset win32 -j$(JOBS)

build-win64check:
	cmake --preset win64check
	cmake --build --preset win64check -j$(JOBS)
