#!/usr/bin/env bash
# Configures (once) and builds in build/: the targets named, or every one.
# PAGOS_TESTS=1 (./test.sh) makes sure the tests are part of the build.
set -euo pipefail
cd "$(dirname "$0")/.."
# JOBS limits the parallel jobs on a shared machine.
jobs=${JOBS:-$(nproc)}
# ccache hits across clones of the project: paths are kept relative to the clone.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
# Once configured, the build itself configures again when a CMake file changed; a build first
# configured by ./run.sh, without the test packages, is configured again with the tests.
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
if [ "${PAGOS_TESTS:-}" = 1 ] && ! grep -q '^PAGOS_TESTS:BOOL=ON$' build/CMakeCache.txt; then
  cmake -S . -B build -DPAGOS_TESTS=ON >/dev/null
fi
objetivos=()
for t in "$@"; do objetivos+=(--target "$t"); done
cmake --build build -j"$jobs" "${objetivos[@]}"
