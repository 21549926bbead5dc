#!/usr/bin/env bash
# The demo database of the data folder ($PAGOS_HOME): created when absent; a demo older than the
# schema is put aside (kept with its date) and built again. The demo's side files in the data
# folder (padron, rate file, ticket printers, logo, documents) are the site's once they exist:
# `pagos --crear-demo` writes only those that are absent and says which it kept. A file under the
# name that is not one of the program's databases is left as it is: the program names it, and
# the script ends with status 1.
# Usage: scripts/prepara-demo.sh <pagos>
set -euo pipefail
pagos=$1
: "${PAGOS_HOME:?}"
fuentes="$(cd "$(dirname "$0")/.." && pwd)"
base="$PAGOS_HOME/demo.db"
ultimo=$(ls "$fuentes"/src/db/schema/sql/*.sql | sed 's|.*/||; s|_.*||' | sort -n | tail -1 | sed 's/^0*//')
# Work files of a creation that was killed (its process is gone).
for f in "$PAGOS_HOME"/.demo.db.creando-*; do
  [ -e "$f" ] || [ -L "$f" ] || continue
  pid=${f##*.creando-}
  pid=${pid%%-*}
  case "$pid" in ''|*[!0-9]*) continue ;; esac
  kill -0 "$pid" 2>/dev/null || rm -f -- "$f"
done
if [ -e "$base" ] || [ -L "$base" ]; then
  # Only a plain file that reads as one of our demos: "vieja" (older than the schema),
  # "demo", "propia" (ours, not the demo); anything else is the program's to name.
  estado=$(python3 -c 'import os,stat,sqlite3,sys,urllib.parse
ruta, ultimo = sys.argv[1], int(sys.argv[2] or 0)
try:
    st = os.lstat(ruta)
    # A second name (hard link) would be a second database: the program names it.
    if not stat.S_ISREG(st.st_mode) or st.st_nlink > 1: raise Exception()
    # Read only, and the file alone unless its -wal comes with its -shm: the -wal of another program is
    # never folded in, nor a side file made. One of ours is folded below.
    lados = all(os.path.exists(ruta + s) for s in ("-wal", "-shm"))
    uri = "file:" + urllib.parse.quote(os.path.abspath(ruta)) + ("?mode=ro" if lados else "?mode=ro&immutable=1")
    c = sqlite3.connect(uri, uri=True)
    v = c.execute("SELECT MAX(Version) FROM SchemaVersion").fetchone()[0]
    # Read whole and compared here: the text columns use a collation of the program.
    filas = {(g, k, val) for g, k, val in c.execute("SELECT GRUPO, CLAVE, VALOR FROM TA_CONFIGURACION")}
    demo = {("DATOS", "NOMBRE", "Distribuidora Demo S.A."), ("DATOS", "CUIT", "30-70000000-7")} <= filas
    c.close()
    if not isinstance(v, int) or v < 1 or v > ultimo: raise Exception()
    if any(os.path.exists(ruta + s) for s in ("-wal", "-shm")):
        # Ours: the last connection to close folds the -wal into the file and removes both.
        c = sqlite3.connect("file:" + urllib.parse.quote(os.path.abspath(ruta)) + "?mode=rw", uri=True)
        c.execute("SELECT COUNT(*) FROM sqlite_master").fetchone()
        c.close()
    print("vieja" if v < ultimo and demo else "demo" if demo else "propia")
except Exception:
    print("otra")' "$base" "${ultimo:-0}")
  case "$estado" in
    vieja)
      viejo="$base.$(date +%Y%m%d%H%M%S)"
      echo "La base de demostración es anterior al esquema; se guarda como $viejo y se crea de nuevo."
      mv "$base" "$viejo"
      for s in -wal -shm; do if [ -f "$base$s" ]; then mv "$base$s" "$viejo$s"; fi; done
      ;;
    # Ours: started as it is (`pagos --crear-demo` writes a demo's missing side files).
    demo|propia) exit 0 ;;
  esac
fi
# Absent: created. Anything else: the program says what it is, in its own words (those of its
# check of a database file), leaves it as it is and ends with status 1.
"$pagos" --crear-demo "$base"
