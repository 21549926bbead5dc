#!/usr/bin/env bash
# The test set-up leaves the caller's folders alone: runs tests that write settings, keys, logs and
# databases (and one window test under a window manager) one per process, three at a time, with
# every folder variable pointing at folders that hold a user's files, and compares a listing of
# those folders with digests before and after.
#   carpetas_del_usuario_test.sh <test program> <gtest filter> [<test program> <gtest filter>]...
set -uo pipefail

base=$(mktemp -d /tmp/pagos-usuario-XXXXXX) || exit 1
trap 'chmod -R u+rwX "$base" 2>/dev/null; rm -rf "$base"' EXIT
vigiladas=(pagos_home xdg_data xdg_config xdg_cache run tmp temp home)
for c in "${vigiladas[@]}"; do mkdir -p "$base/$c"; done
chmod 700 "$base/run"
mkdir -p "$base/xdg_data/pagos" "$base/xdg_config/pagos" "$base/home/.local/share/pagos" "$base/home/.config"
# The user's files, where a program could take them as its own.
for c in pagos_home xdg_data xdg_data/pagos xdg_config xdg_config/pagos xdg_cache run tmp temp home \
         home/.local/share/pagos; do
  d="$base/$c"
  printf '[Conexion]\r\nServidor=SERVIDOR-DEL-USUARIO\r\nBase=contable\r\n' >"$d/pagos.ini"
  head -c 32 /dev/urandom >"$d/credenciales.key"
  chmod 600 "$d/credenciales.key"
  printf 'contable;SERVIDOR-DEL-USUARIO\r\n' >"$d/BASES.TXT"
  if [ -n "${PAGOS_PLANTILLA_DEMO:-}" ] && [ -f "$PAGOS_PLANTILLA_DEMO" ]; then
    cp "$PAGOS_PLANTILLA_DEMO" "$d/demo.db"
  else
    printf 'base del usuario\n' >"$d/demo.db"
  fi
done
# The test processes' own temporary folders are made under TMPDIR: a folder of this script,
# which must be empty again at the end.
mkdir -p "$base/tmpdir"

listado() {
  (cd "$base" && find "${vigiladas[@]}" -printf '%y %m %s %T@ %p\n' | LC_ALL=C sort &&
    find "${vigiladas[@]}" -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
}
antes=$(listado)

# A command with the user's folders, as a user who keeps the program's data in their own folder
# runs the tests.
en_sus_carpetas() {
  env PAGOS_HOME="$base/pagos_home" XDG_DATA_HOME="$base/xdg_data" XDG_CONFIG_HOME="$base/xdg_config" \
    XDG_CACHE_HOME="$base/xdg_cache" XDG_RUNTIME_DIR="$base/run" TMP="$base/tmp" TEMP="$base/temp" \
    HOME="$base/home" TMPDIR="$base/tmpdir" QT_QPA_PLATFORM=offscreen PAGOS_TEST=1 "$@"
}

# "program<TAB>test" for every test the filters name.
pruebas=$base/pruebas
: >"$pruebas"
while [ $# -ge 2 ]; do
  programa=$1 filtro=$2
  shift 2
  suite=
  while IFS= read -r linea; do
    case $linea in
      " "*) printf '%s\t%s%s\n' "$programa" "$suite" "$(awk '{print $1}' <<<"$linea")" >>"$pruebas" ;;
      *) suite=$(awk '{print $1}' <<<"$linea") ;;
    esac
  done < <(en_sus_carpetas "$programa" --gtest_list_tests --gtest_filter="$filtro")
done
if [ ! -s "$pruebas" ]; then
  echo "no test matched"
  exit 1
fi

# One test per process, as ctest runs them.
corre() {
  local salida
  salida=$(en_sus_carpetas "$1" --gtest_filter="$2" 2>&1)
  local codigo=$?
  if [ $codigo -ne 0 ]; then
    printf 'FAILED %s (%s)\n%s\n' "$2" "$codigo" "$salida"
  else
    printf 'ok %s\n' "$2"
  fi
}
export -f corre en_sus_carpetas
export base
informe=$(tr '\n' '\0' <"$pruebas" | xargs -0 -P3 -I{} bash -c 'IFS=$'"'"'\t'"'"' read -r p t <<<"$1"; corre "$p" "$t"' _ {})
echo "$informe"
falla=0
grep -q '^FAILED' <<<"$informe" && falla=1

despues=$(listado)
if [ "$antes" != "$despues" ]; then
  echo "the caller's folders changed:"
  diff <(echo "$antes") <(echo "$despues")
  falla=1
fi
if [ -n "$(ls -A "$base/tmpdir")" ]; then
  echo "left in the temporary folder:"
  (cd "$base/tmpdir" && find . | head -50)
  falla=1
fi
echo "$(wc -l <"$pruebas") tests"
exit $falla
