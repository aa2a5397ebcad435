#!/usr/bin/env bash
# Runs a test program on a real display, as a person sees the windows: a
# virtual X server at 1366x768 with a window manager, and the folder the
# tests save their screenshots in (PRADOMERIS_CAPTURA). Arguments: the test
# program, then its own (a --gtest_filter).
#   scripts/capturas.sh build-test/core/core_tests --gtest_filter='*Agenda*'
set -euo pipefail
[ $# -ge 1 ] || { echo "uso: $0 programa-de-testes [argumentos]" >&2; exit 2; }
export PRADOMERIS_CAPTURA=${PRADOMERIS_CAPTURA:-$PWD/capturas}
mkdir -p "$PRADOMERIS_CAPTURA"
tela=${TELA:-:$((90 + RANDOM % 400))}
Xvfb "$tela" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
gerente=
parar() {
  [ -n "$gerente" ] && kill "$gerente" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap parar EXIT
for _ in $(seq 50); do DISPLAY=$tela xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=$tela openbox >/dev/null 2>&1 &
gerente=$!
sleep 0.5
programa=$(realpath "$1")
shift
cd "$(dirname "$programa")"
DISPLAY=$tela QT_QPA_PLATFORM=xcb "$programa" "$@"
