#!/usr/bin/env bash
# Packages of the fuzz build only (`make fuzz`): clang and its libFuzzer and
# sanitizer runtimes. Kept apart from install-deps.sh: the normal build, the
# tests and CI never need clang. Prints nothing when everything is there.
set -euo pipefail

PACKAGES=(clang libclang-rt-dev)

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
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
