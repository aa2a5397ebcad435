#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those missing.
# Non-interactive and idempotent; prints nothing when everything is there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache lld procps
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libsqlite3-dev
  qt6-charts-dev qt6-svg-dev qt6-multimedia-dev qt6-translations-l10n
  libsodium-dev firebird-dev libqt6sql6-ibase
  libqt6sql6-odbc tdsodbc
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libjpeg-dev libzip-dev libcurl4-openssl-dev libssl-dev openssl
  libzxing-dev libxlsxwriter-dev libfreexl-dev libxml2-utils
  fonts-dejavu-core fonts-liberation poppler-utils libqt6opengl6-dev xvfb xauth
  openbox x11-utils
)
if [ "${WITH_FIREBIRD:-0}" = 1 ]; then
  PACKAGES+=(firebird3.0-server firebird3.0-utils)
fi
# The fuzz build only (`make fuzz`): clang with its libFuzzer and sanitizer
# runtimes. The normal build, the tests and CI never need them.
if [ "${WITH_FUZZ:-0}" = 1 ]; then
  PACKAGES+=(clang libclang-rt-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "Faltam pacotes (${missing[*]}): rode como root ou instale o pacote sudo." >&2
    exit 1
  fi
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
echo "Instalando pacotes: ${missing[*]}"
if [ -n "${FIREBIRD_SYSDBA_PASSWORD:-}" ] || [ "${WITH_FIREBIRD:-0}" = 1 ]; then
  # The server package asks for the SYSDBA password; answer it ahead.
  echo "firebird3.0-server shared/firebird/enabled boolean true" | $SUDO debconf-set-selections
  echo "firebird3.0-server shared/firebird/sysdba_password/new_password password ${FIREBIRD_SYSDBA_PASSWORD:-masterkey}" | $SUDO debconf-set-selections
fi
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
