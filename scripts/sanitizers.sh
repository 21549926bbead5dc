#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-san/ and runs every test there; any report fails the test that raised it.
# Not part of ./test.sh: from an empty cache the build took 28.5 min and the suite 28 min more.
# JOBS sets the parallelism of the build and of ctest (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh pruebas
JOBS="${JOBS:-$(nproc)}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake -S . -B build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAGOS_SANITIZE=ON -DPAGOS_TESTS=ON >/dev/null
cmake --build build-san -j"$JOBS"
cd build-san
# intercept_tls_get_addr=0: GCC 12's leak checker misreads glibc 2.36's dynamic TLS blocks and its
# tracer dies with signal 11 at exit ("LeakSanitizer has encountered a fatal error").
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:halt_on_error=1:intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/../scripts/lsan.supp}"
# The timeout is per test: the instrumented programs run several times slower than the plain ones.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$JOBS" --timeout 900 "$@"
