#!/usr/bin/env bash
# Installs what is missing (the test packages too), builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh pruebas
PAGOS_TESTS=1 ./scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 300
