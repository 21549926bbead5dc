#!/usr/bin/env bash
# Installs the Debian packages that are missing: with no argument those the build and the program
# need (./run.sh); with "pruebas" the tests' and benchmarks' too (./test.sh).
set -euo pipefail
PACKAGES=(
  build-essential cmake ccache pkg-config lld
  qt6-base-dev qt6-serialport-dev qt6-svg-dev libqt6svg6 libqt6serialport6
  qt6-qpa-plugins # the vnc platform: the windows seen from a viewer on a machine without a display
  libsqlite3-dev unixodbc unixodbc-dev tdsodbc
  libcurl4-openssl-dev libxlsxwriter-dev libqrencode-dev libsodium-dev
  python3 fonts-dejavu-core qt6-translations-l10n
)
if [ "${1:-}" = pruebas ]; then
  PACKAGES+=(
    libgtest-dev libgmock-dev libbenchmark-dev
    sqlite3 libsqliteodbc # the ODBC engine tests reach SQLite through its ODBC driver
    poppler-utils # pdftotext reads the printed PDFs back
    binutils # nm and c++filt: the layering check reads which library uses which symbols
    zbar-tools # the voucher print-data tests decode the QR pictures
    python3-openpyxl # the Excel export tests read workbooks back
    python3-pyftpdlib python3-aiosmtpd python3-cryptography openssl
    python3-openssl # the FTP peer's TLS mode (pyftpdlib's TLS_FTPHandler)
    socat # the ticket-printer test joins two pseudo-terminals
    vsftpd # a second FTP server offering TLS, started by the FTP tests on the loopback
    xvfb xauth xdotool # the start-up tests type into the program's own windows on a private Xvfb
    openbox x11-utils # the window tests run the payment window under Xvfb with a window manager
  )
fi
# One query for all: a start with nothing to install should not wait on dozens of them.
installed=" $(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null |
  awk '/install ok installed/ { printf "%s ", $1 }' || true)"
missing=()
for p in "${PACKAGES[@]}"; do
  case "$installed" in *" $p "*) ;; *) missing+=("$p") ;; esac
done

SUDO=()
if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi
# Without root, sudo must exist and be able to ask (a terminal) or need no password.
puede_instalar() {
  [ "$(id -u)" -eq 0 ] && return 0
  command -v sudo >/dev/null 2>&1 || return 1
  [ -t 0 ] || sudo -n true 2>/dev/null
}

# The tests start vsftpd themselves, on the loopback address with their own settings; Debian's
# package would also run it as a boot service open to every local account.
apaga_vsftpd() {
  if [ -e /etc/systemd/system/multi-user.target.wants/vsftpd.service ] ||
     ls /etc/rc[2-5].d/S*vsftpd >/dev/null 2>&1; then
    if ! puede_instalar; then
      echo "Aviso: el servicio vsftpd queda habilitado; las pruebas no lo usan. Para deshabilitarlo, como root:" >&2
      echo "  systemctl disable --now vsftpd   (sin systemd: update-rc.d vsftpd disable && invoke-rc.d vsftpd stop)" >&2
      return 0
    fi
    echo "Se deshabilita el servicio vsftpd: las pruebas inician el suyo en la direccion local."
    if command -v systemctl >/dev/null 2>&1 && [ -d /run/systemd/system ]; then
      "${SUDO[@]}" systemctl disable --now vsftpd >/dev/null 2>&1 || true
    else
      # The init script stops only the server it started (its pid file), never a test's.
      "${SUDO[@]}" invoke-rc.d vsftpd stop >/dev/null 2>&1 || true
      "${SUDO[@]}" update-rc.d vsftpd disable >/dev/null 2>&1 || true
      "${SUDO[@]}" rm -f /etc/systemd/system/multi-user.target.wants/vsftpd.service
    fi
  fi
}

if [ ${#missing[@]} -gt 0 ]; then
  if ! puede_instalar; then
    echo "Faltan estos paquetes de Debian: ${missing[*]}" >&2
    echo "Instalelos como administrador (root) con:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    echo "y vuelva a ejecutar este comando." >&2
    exit 1
  fi
  echo "Instalando: ${missing[*]}"
  "${SUDO[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq "${missing[@]}"
fi
case " ${PACKAGES[*]} " in *" vsftpd "*) apaga_vsftpd ;; esac
