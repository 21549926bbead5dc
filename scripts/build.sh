#!/usr/bin/env bash
# Configures and builds in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# ccache hits across clones of the project: paths are kept relative to the clone.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
