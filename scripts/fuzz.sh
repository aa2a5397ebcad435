#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in their own build folder and runs each for a
# bounded time from a seed corpus gathered from the tests' own files.
#   FUZZ_SECONDS  seconds per target (default 60); fuzz_retorno runs twice
#                 and fuzz_precos three times as long (see tempo below)
#   FUZZ_TARGETS  targets to run (default: all)
#   FUZZ_JOBS     targets run at once (default 1)
#   BUILD_FUZZ    build folder (default build-fuzz)
#   FUZZ_MIN_EXECUCOES  inputs a target must have run in its time (default
#                 1000): fewer means it explored nothing (a seed it stops on,
#                 a reader too slow to fuzz) and fails the run
# A crash, a hang (over FUZZ_TIMEOUT s, default 10) or a sanitizer report
# stops that target and leaves the input in $BUILD_FUZZ/achados/<target>/;
# once the reader is fixed, copy it into the reader's regression folder
# (the last folder of its line in fuzz/sementes.txt), so the normal tests
# keep running it.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_FUZZ=${BUILD_FUZZ:-build-fuzz}
FUZZ_SECONDS=${FUZZ_SECONDS:-60}
FUZZ_TIMEOUT=${FUZZ_TIMEOUT:-10}
FUZZ_JOBS=${FUZZ_JOBS:-1}
FUZZ_MIN_EXECUCOES=${FUZZ_MIN_EXECUCOES:-1000}
JOBS=${JOBS:-$(nproc)}
ALL="fuzz_ini fuzz_caminhos fuzz_coletor fuzz_extrato fuzz_xlsx fuzz_retorno fuzz_xml_fiscal fuzz_precos fuzz_saida_xls"
FUZZ_TARGETS=${FUZZ_TARGETS:-$ALL}

WITH_FUZZ=1 scripts/install-deps.sh
if [ ! -f "$BUILD_FUZZ/CMakeCache.txt" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # -O1 and line tables only: the sanitizers' usual build, quicker to
  # compile than -O2 -g.
  # No precompiled headers: the sanitizers change what the headers define.
  cmake -S . -B "$BUILD_FUZZ" -G Ninja -DCMAKE_BUILD_TYPE=Fuzz "-DCMAKE_CXX_FLAGS=-O1 -gline-tables-only" -DPRADOMERIS_PCH=OFF \
    -DCMAKE_CXX_COMPILER=clang++ -DPRADOMERIS_FUZZ=ON "${launcher[@]}" >/dev/null
fi
cmake --build "$BUILD_FUZZ" -j "$JOBS" --target $FUZZ_TARGETS

# Inputs by target (the tests' files, hand-written seeds and the regression
# folder, last on each line): fuzz/sementes.txt, replayed by the test build too.
sementes() {
  awk -v t="$1" '$1 == t { for (i = 2; i <= NF; i++) print $i }' fuzz/sementes.txt
}

# Seconds a target runs. An input of fuzz_retorno is read by every
# account's reading in both windows (18 runs), one of fuzz_precos starts the
# .xls helper, a process of its own: at the others' time they would try too
# few inputs to explore.
tempo() {
  case $1 in
    fuzz_retorno) echo $((FUZZ_SECONDS * 2)) ;;
    fuzz_precos) echo $((FUZZ_SECONDS * 3)) ;;
    *) echo "$FUZZ_SECONDS" ;;
  esac
}

rodar() {
  local t=$1 corpus="$BUILD_FUZZ/corpus/$1" achados="$BUILD_FUZZ/achados/$1" segundos
  segundos=$(tempo "$1")
  mkdir -p "$corpus" "$achados"
  for s in $(sementes "$t"); do
    [ -d "$s" ] && find "$s" -maxdepth 1 -type f ! -name 'README*' -exec cp -n {} "$corpus/" \;
    [ -f "$s" ] && cp -n "$s" "$corpus/"
  done
  echo "== $t: ${segundos} s"
  # ASan's leak check is off: Qt keeps caches until exit that it reports.
  # The readers that take a path get files in memory (tmpfs): a disk's
  # flush on every input would make the run a hundred times slower.
  local tmp=/tmp
  [ -d /dev/shm ] && [ -w /dev/shm ] && tmp=/dev/shm
  if TMPDIR=$tmp ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 QT_QPA_PLATFORM=offscreen \
     "$BUILD_FUZZ/fuzz/$t" -max_total_time="$segundos" -timeout="$FUZZ_TIMEOUT" -rss_limit_mb=4096 \
       -max_len=262144 -artifact_prefix="$achados/" -print_final_stats=1 "$corpus" >"$BUILD_FUZZ/$t.log" 2>&1; then
    local n
    n=$(grep -E '^stat::number_of_executed_units' "$BUILD_FUZZ/$t.log" | awk '{print $2}')
    if [ "${n:-0}" -le "$FUZZ_MIN_EXECUCOES" ]; then
      echo "   $t: FALHA, só ${n:-0} execuções em ${segundos} s (mínimo $FUZZ_MIN_EXECUCOES; registro: $BUILD_FUZZ/$t.log)"
      return 1
    fi
    echo "   $t: sem falhas ($n execuções)"
  else
    echo "   $t: FALHA, entrada em $achados/ (registro: $BUILD_FUZZ/$t.log)"
    return 1
  fi
}

falhas=0
if [ "$FUZZ_JOBS" -le 1 ]; then
  for t in $FUZZ_TARGETS; do rodar "$t" || falhas=$((falhas + 1)); done
else
  pids=()
  for t in $FUZZ_TARGETS; do
    while [ "$(jobs -rp | wc -l)" -ge "$FUZZ_JOBS" ]; do wait -n || falhas=$((falhas + 1)); done
    rodar "$t" &
  done
  while [ "$(jobs -rp | wc -l)" -gt 0 ]; do wait -n || falhas=$((falhas + 1)); done
fi
[ "$falhas" -eq 0 ] || { echo "$falhas alvo(s) com falha"; exit 1; }
