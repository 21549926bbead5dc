#!/usr/bin/env bash
# Installs what is missing (the test packages too), builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh pruebas
PAGOS_TESTS=1 ./scripts/build.sh
cd build
# A case that fails is run once more: the start-up signal case still fails now and then
# under a full parallel run (its cause is being looked for); a second failure fails the suite.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 300 --repeat until-pass:2
