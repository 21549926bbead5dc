#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, when any is missing.
set -euo pipefail
PACKAGES=(
  build-essential cmake ccache pkg-config
  qt6-base-dev qt6-serialport-dev qt6-svg-dev libqt6svg6 libqt6serialport6
  libsqlite3-dev sqlite3 unixodbc unixodbc-dev tdsodbc libsqliteodbc
  libcurl4-openssl-dev libxlsxwriter-dev libqrencode-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils xvfb xauth python3 fonts-dejavu-core
  xdotool # the start-up tests type into the program's own windows on a private Xvfb
  zbar-tools # the voucher print-data tests decode the QR pictures
  python3-openpyxl # the Excel export tests read workbooks back
  qt6-translations-l10n
  python3-pyftpdlib python3-aiosmtpd python3-cryptography openssl
  python3-openssl # the FTP peer's TLS mode (pyftpdlib's TLS_FTPHandler)
  socat # the ticket-printer test joins two pseudo-terminals
  vsftpd # a second FTP server offering TLS, started by the FTP tests on the loopback
  openbox x11-utils # the window tests run the payment window under Xvfb with a window manager
)
# One query for all: a start with nothing to install should not wait on dozens of them.
installed=" $(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null |
  awk '/install ok installed/ { printf "%s ", $1 }' || true)"
missing=()
for p in "${PACKAGES[@]}"; do
  case "$installed" in *" $p "*) ;; *) missing+=("$p") ;; esac
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Instalando: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
