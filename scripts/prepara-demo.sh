#!/usr/bin/env bash
# The demo database of the data folder ($PAGOS_HOME): created when absent; one older than the
# schema is put aside (kept with its date) and built again. The demo's side files in the data
# folder (padron, rate file, ticket printers, logo, documents) are the site's once they exist:
# `pagos --crear-demo` writes only those that are absent and says which it kept.
# Usage: scripts/prepara-demo.sh <pagos>
set -euo pipefail
pagos=$1
: "${PAGOS_HOME:?}"
fuentes="$(cd "$(dirname "$0")/.." && pwd)"
ultimo=$(ls "$fuentes"/src/db/schema/sql/*.sql | sed 's|.*/||; s|_.*||' | sort -n | tail -1 | sed 's/^0*//')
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
    for s in -wal -shm; do if [ -f "$PAGOS_HOME/demo.db$s" ]; then mv "$PAGOS_HOME/demo.db$s" "$viejo$s"; fi; done
  fi
fi
if [ ! -f "$PAGOS_HOME/demo.db" ]; then
  "$pagos" --crear-demo "$PAGOS_HOME/demo.db"
fi
