#!/usr/bin/env bash
# Installs what is missing, builds what it starts (the program, its tools and report definitions;
# ./test.sh builds the rest), creates the demo database when absent and starts the program on it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
./scripts/build.sh programa
export PAGOS_HOME="${PAGOS_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/pagos}"
mkdir -p "$PAGOS_HOME"
echo "Carpeta de datos: $PAGOS_HOME"
# Qt wants a private runtime folder; without one it says so on every start.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="/tmp/runtime-$(id -un)"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  # Qt also warns about a folder others can read.
  chmod 700 "$XDG_RUNTIME_DIR" 2>/dev/null || true
fi
# A demo older than the schema is put aside (kept with its date) and built again.
ultimo=$(ls src/db/schema/sql/*.sql | sed 's|.*/||; s|_.*||' | sort -n | tail -1 | sed 's/^0*//')
if [ -f "$PAGOS_HOME/demo.db" ]; then
  actual=$(python3 -c 'import sqlite3,sys
try:
    print(sqlite3.connect(sys.argv[1]).execute("SELECT MAX(Version) FROM SchemaVersion").fetchone()[0] or 0)
except Exception:
    print(0)' "$PAGOS_HOME/demo.db")
  if [ "${actual:-0}" -lt "${ultimo:-0}" ]; then
    viejo="$PAGOS_HOME/demo.db.$(date +%Y%m%d%H%M%S)"
    echo "La base de demostracion es anterior al esquema; se guarda como $viejo y se crea de nuevo."
    mv "$PAGOS_HOME/demo.db" "$viejo"
    for s in -wal -shm; do [ -f "$PAGOS_HOME/demo.db$s" ] && mv "$PAGOS_HOME/demo.db$s" "$viejo$s"; done
  fi
fi
if [ ! -f "$PAGOS_HOME/demo.db" ]; then
  ./build/src/app/pagos --crear-demo "$PAGOS_HOME/demo.db"
fi
# The password is never on the command line, where every local user could read it: the program
# asks for it, or it comes with the whole text in PAGOS_PARAMS (the environment is this user's).
if [ -n "${PAGOS_PARAMS:-}" ]; then
  export PAGOS_PARAMS
  ARGS=()
else
  ARGS=("@Server=SQLITE;@DbName=demo.db;@Usuario=admin;@Password=;")
fi
# With QT_QPA_PLATFORM set (offscreen, vnc...) the program needs no display; without it, one.
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No hay pantalla disponible. Para verlo sin pantalla:"
  echo "  xvfb-run -a ./build/src/app/pagos ${ARGS[*]:+\"${ARGS[*]}\"}"
  exit 0
fi
exec ./build/src/app/pagos "${ARGS[@]}"
