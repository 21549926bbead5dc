#!/usr/bin/env bash
# Installs what is missing, builds what it starts (the program, its tools and report definitions;
# ./test.sh builds the rest), creates the demo database when absent and starts the program on it.
set -euo pipefail
if [ -z "${PAGOS_HOME:-}" ] && [ -z "${XDG_DATA_HOME:-}" ] && [ -z "${HOME:-}" ]; then
  echo "No se sabe dónde está la carpeta de datos: la variable HOME no está definida (ni PAGOS_HOME)." \
       "Defina HOME con la carpeta del usuario (export HOME=/home/<usuario>) o indique la carpeta de" \
       "datos en PAGOS_HOME." >&2
  exit 1
fi
export PAGOS_HOME="${PAGOS_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/pagos}"
# A relative name is the caller's, taken from where run.sh was started (before the cd below).
case "$PAGOS_HOME" in /*) ;; *) PAGOS_HOME="$PWD/$PAGOS_HOME" ;; esac
cd "$(dirname "$0")"
./scripts/deps.sh
# Nothing newer than the last build of the program: it starts without asking make (which walks
# every target and its generated files for seconds).
marca=build/.programa-construido
if [ -f "$marca" ] && [ -x build/src/app/pagos ] &&
   [ -z "$(find src tools reports config cmake CMakeLists.txt scripts/build.sh -newer "$marca" -print -quit)" ]; then
  :
else
  # The mark is taken before the build: a file saved while it runs is seen on the next start.
  touch build/.programa-inicio 2>/dev/null || { mkdir -p build && touch build/.programa-inicio; }
  ./scripts/build.sh programa
  mv build/.programa-inicio "$marca"
fi
# It holds the key file and password hashes: made for this user alone (one that exists keeps its mode).
[ -d "$PAGOS_HOME" ] || mkdir -p -m 700 "$PAGOS_HOME"
echo "Carpeta de datos: $PAGOS_HOME"
# The demo database: created when absent, built again when older than the schema; the data
# folder's own padron, rate files, ticket printers and logo are kept as they are.
# Creating the demo, the program names the data folder again: the plain repeat of the line above
# is dropped (its other lines, and a failure's status, pass as they are).
./scripts/prepara-demo.sh ./build/src/app/pagos | { grep -vxF "Carpeta de datos: $PAGOS_HOME" || true; }
# The password is never on the command line, where every local user could read it: the program
# asks for it, or it comes with the whole text in PAGOS_PARAMS (the environment is this user's).
if [ -n "${PAGOS_PARAMS:-}" ]; then
  export PAGOS_PARAMS
  ARGS=()
else
  ARGS=("@Server=SQLITE;@DbName=demo.db;@Usuario=admin;@Password=;")
fi
# With QT_QPA_PLATFORM set the program needs no display; without it, one. Without a desktop the
# windows are seen through a VNC server of their own: Xvnc listens on this machine only and asks
# for a password (Qt's own vnc platform would listen on every interface and ask nothing). Nothing
# started then, so the script ends as pagos itself would there (status 2): a caller sees no success.
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  {
    echo "No hay pantalla disponible. Para ver las ventanas con un visor VNC (como root, una vez:"
    echo "apt-get install tigervnc-standalone-server tigervnc-tools):"
    echo "  vncpasswd                                   # una vez: la clave del visor"
    echo "  Xvnc :5 -localhost -rfbauth ~/.vnc/passwd -geometry 1280x800 &"
    echo "  DISPLAY=:5 ./run.sh"
    echo "y conecte un visor VNC (tigervnc-viewer) a localhost:5; desde otra máquina, por un túnel SSH:"
    echo "  ssh -L 5905:localhost:5905 <esta máquina>     y el visor a localhost:5"
  } >&2
  exit 2
fi
# The script ends with the program's own status.
exec ./build/src/app/pagos "${ARGS[@]}"
