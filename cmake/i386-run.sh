#!/usr/bin/env bash
# Runs a command in which 32-bit x86 programs can be executed, on any x86-64
# Linux machine: the host build's -m32 tests, 32-bit Wine, and every i386
# program they start.
#
#   i386-run.sh COMMAND [ARGS...]   run COMMAND (exit code passed through)
#   i386-run.sh --mode              print how 32-bit programs run here:
#                                   "native" or "qemu PATH"
#
# Where the kernel runs i386 code itself, COMMAND runs as it is. Elsewhere
# (kernels or hypervisors with IA-32 emulation turned off), COMMAND runs in a
# private user and mount namespace with its own binfmt_misc instance, in which
# i386 ELF executables are handed to the static qemu-i386 that
# scripts/deps.sh keeps in its cache. Nothing machine-wide changes: other
# processes on the machine do not see the registration, and it disappears
# with the last process of the namespace. Processes started inside (and their
# children, and daemons they leave behind such as a wineserver) stay inside.
#
# Environment:
#   ORV_DEPS_CACHE   the cache of scripts/deps.sh (default ~/.cache/orvane-deps)
#   ORV_QEMU_I386    a qemu-i386 to use instead of the cached one
set -euo pipefail

cache=${ORV_DEPS_CACHE:-$HOME/.cache/orvane-deps}
qemu=${ORV_QEMU_I386:-$cache/qemu/qemu-i386}
mode_file=$cache/i386-mode

die() { echo "i386-run.sh: $*" >&2; exit 125; }

# "native" or "qemu", as scripts/deps.sh found out on this machine.
i386_mode() {
  [ -s "$mode_file" ] || die "$mode_file is missing: run scripts/deps.sh first"
  cat "$mode_file"
}

# The i386 ELF pattern of binfmt_misc (executables and shared objects of
# machine 3), with the F flag: the interpreter is opened now, so it works in
# any mount namespace and chroot afterwards.
register_i386() {
  local dir=/proc/sys/fs/binfmt_misc
  mount -t binfmt_misc binfmt_misc "$dir" \
    || die "cannot mount a private binfmt_misc (needs Linux 6.7 or later with unprivileged user namespaces)"
  printf '%s' ":orv-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:$qemu:F" \
    >"$dir/register" || die "cannot register qemu-i386 with the private binfmt_misc"
}

case ${1:-} in
  '')
    echo "usage: i386-run.sh COMMAND [ARGS...] | --mode" >&2; exit 2 ;;
  --mode)
    m=$(i386_mode)
    if [ "$m" = qemu ]; then echo "qemu $qemu"; else echo "$m"; fi
    exit 0 ;;
  --inside)
    # Second stage, run by the first inside the new namespaces.
    shift
    register_i386
    export ORV_I386_READY=1
    exec "$@" ;;
esac

# LeakSanitizer (in the host build's AddressSanitizer) stops the world at
# exit through ptrace, which qemu-user does not provide: a sanitized program
# would hang after its last line instead of exiting. Leak checking is off
# under emulation unless the caller sets it.
if [ "$(i386_mode)" = qemu ]; then
  case ":${ASAN_OPTIONS:-}:" in
    *:detect_leaks=*) ;;
    *) export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" ;;
  esac
fi

# Already inside a namespace of ours (a test started by a test runner that
# itself runs here): nothing more to do.
if [ "${ORV_I386_READY:-}" = 1 ]; then exec "$@"; fi

case $(i386_mode) in
  native)
    export ORV_I386_READY=1
    exec "$@" ;;
  qemu)
    [ -x "$qemu" ] || die "$qemu is missing: run scripts/deps.sh"
    # The caller is root inside the namespace, which mounting binfmt_misc
    # needs; outside, what it creates still belongs to the caller.
    exec unshare --user --map-root-user --mount --fork --kill-child \
      "${BASH_SOURCE[0]}" --inside "$@" ;;
  *)
    die "unknown mode in $mode_file" ;;
esac
