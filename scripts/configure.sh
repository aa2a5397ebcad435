#!/usr/bin/env bash
# Configures the build folder ($BUILD, default build) for Ninja, in the build
# type $BUILD_TYPE (default RelWithDebInfo, the program users run); further
# arguments go to CMake. A missing tool or package stops here with one line
# naming the Debian package to install; any other failure shows CMake's
# whole output.
set -euo pipefail
BUILD=${BUILD:-build}
BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
falta() {
  echo "Falta o pacote Debian $1: instale com \"sudo apt-get install $1\" (ou scripts/install-deps.sh)." >&2
  exit 1
}
command -v cmake >/dev/null || falta cmake
command -v ninja >/dev/null || falta ninja-build
command -v g++ >/dev/null || falta g++
mkdir -p "$BUILD"
if ! cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" "$@" >"$BUILD/configure.log" 2>&1; then
  grep -m1 '^Falta o pacote Debian' "$BUILD/configure.log" >&2 || cat "$BUILD/configure.log" >&2
  exit 1
fi
