#!/usr/bin/env bash
# Installs what is missing (the test packages too), builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh pruebas
PAGOS_TESTS=1 ./scripts/build.sh
cd build
# Two tests a core: many wait on their X server, a child process or a timer. On two cores the
# suite took 16 minutes one a core, under 13 two a core.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(( 2 * $(nproc) ))" --timeout 300
