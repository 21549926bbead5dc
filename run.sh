#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo database when absent and starts the program on it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
./scripts/build.sh
export PAGOS_HOME="${PAGOS_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/pagos}"
mkdir -p "$PAGOS_HOME"
if [ ! -f "$PAGOS_HOME/demo.db" ]; then
  ./build/src/app/pagos --crear-demo "$PAGOS_HOME/demo.db"
fi
PARAMS="${PAGOS_PARAMS:-@Server=SQLITE;@DbName=demo.db;@Usuario=admin;@Password=admin;}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No hay pantalla disponible. Para verlo sin pantalla:"
  echo "  xvfb-run -a ./build/src/app/pagos \"$PARAMS\""
  exit 0
fi
exec ./build/src/app/pagos "$PARAMS"
