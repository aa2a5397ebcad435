#!/usr/bin/env bash
# Measures where the time of `make test` goes: a cold build (no compiler
# cache) in its own folder, every compile and link timed in processor
# seconds, then the whole test suite with CTest's own timing of each test.
# Processor seconds do not depend on what else the machine is doing; the
# wall times printed beside them do.
#
#   scripts/measure-build.sh [cmake options]     (or: make measure)
#
#   MEASURE_BUILD   build folder, default build-measure (emptied first)
#   BUILD_TYPE      default CI, the build `make test` runs the tests in
#   JOBS            parallel compiles, default all cores; tests run 2*JOBS
#   MEASURE_TESTS=0 the build only
#   MEASURE_BUILD_STEP=0  the tests only, in the folder a measure built before
#   TOP             lines of each list, default 20
#   FIREBIRD_ENV    settings of a Firebird server already running, instead
#                   of scripts/firebird-start.sh
#
# Lists and totals are printed and kept in $MEASURE_BUILD/medida/:
#   compilacoes.tsv  seconds  target  object (a unity batch or a file)
#   alvos.tsv        seconds  target  (all its compiles)
#   ligacoes.tsv     seconds  program (link)
#   testes.tsv       seconds  back-end  suite     (CTest's wall time)
#   testes-gtest.tsv seconds  back-end  suite.test (wall time in its suite)
#   testes-cpu.tsv   seconds  program suite        (processor time)
#   programas-cpu.tsv seconds program              (all its suites)
set -euo pipefail
cd "$(dirname "$0")/.."
RAIZ=$PWD
MEASURE_BUILD=${MEASURE_BUILD:-build-measure}
JOBS=${JOBS:-$(nproc)}
TOP=${TOP:-20}
M="$MEASURE_BUILD/medida"

COMPILAR=${MEASURE_BUILD_STEP:-1}
if [ "$COMPILAR" = 1 ]; then
  rm -rf "$MEASURE_BUILD"
elif [ ! -s "$M/passos.log" ]; then
  echo "$MEASURE_BUILD não tem uma compilação medida" >&2
  exit 1
fi
mkdir -p "$M"
M=$(cd "$M" && pwd)
LOG="$M/passos.log"
if [ "$COMPILAR" = 1 ]; then
  : >"$LOG"
else
  # The build's lines stay; the tests' lines of an earlier run go.
  awk -F'\t' '$1 != "test"' "$LOG" >"$LOG.novo" && mv "$LOG.novo" "$LOG"
fi

# Processor seconds (user + system) a process and its children have used:
# the Firebird server's share of the tests.
cpu_de() {
  local pid=$1
  [ -r "/proc/$pid/stat" ] || { echo 0; return; }
  awk -v hz="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); print ($12 + $13) / hz }' "/proc/$pid/stat"
}
# Children's processor seconds of this shell so far, user and system, into
# the variables named: `times` must run in this shell, not in a subshell.
cpu_filhos() {
  local t
  t=$(mktemp)
  times >"$t"
  read -r "$1" "$2" < <(tail -n 1 "$t" | awk '
    function s(x,  m) { m = x; sub(/m.*/, "", m); sub(/^[0-9]+m/, "", x); sub(/s$/, "", x); return m * 60 + x }
    { printf "%.1f %.1f\n", s($1), s($2) }')
  rm -f "$t"
}
agora() { date +%s.%N; }
dif() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

soma() { awk -F'\t' '{ s += $1 } END { printf "%.1f", s }' "$1"; }
cpu_filhos u1 s1
if [ "$COMPILAR" = 1 ]; then
echo "== tipo de compilação ${BUILD_TYPE:-CI}; carga da máquina: $(uptime)"
cpu_filhos u0 s0
t0=$(agora)
# Each test runs through the same launcher (CMake before 3.29 knows it only
# as an emulator).
lancador=CMAKE_TEST_LAUNCHER
cmake --version | awk 'NR == 1 { split($3, v, "."); exit !(v[1] > 3 || (v[1] == 3 && v[2] >= 29)) }' ||
  lancador=CMAKE_CROSSCOMPILING_EMULATOR
BUILD="$MEASURE_BUILD" BUILD_TYPE="${BUILD_TYPE:-CI}" scripts/configure.sh -DPRADOMERIS_CCACHE=OFF \
  "-DCMAKE_CXX_COMPILER_LAUNCHER=$RAIZ/scripts/cpu-time.sh;$LOG;compile" \
  "-DCMAKE_CXX_LINKER_LAUNCHER=$RAIZ/scripts/cpu-time.sh;$LOG;link" \
  "-D$lancador=$RAIZ/scripts/cpu-time.sh;$LOG;test" "$@"
CCACHE_DISABLE=1 cmake --build "$MEASURE_BUILD" -j "$JOBS" >"$M/build.log"
t1=$(agora)
cpu_filhos u1 s1

# Object files are named <folder>/CMakeFiles/<target>.dir/<source>.o.
awk -F'\t' '$1 == "compile" {
    alvo = $2; sub(/\.dir\/.*/, "", alvo); sub(/.*\//, "", alvo)
    obj = $2; sub(/.*\.dir\//, "", obj)
    printf "%.1f\t%s\t%s\n", $3 + $4, alvo, obj }' "$LOG" | sort -t$'\t' -k1,1nr >"$M/compilacoes.tsv"
awk -F'\t' '{ s[$2] += $1 } END { for (a in s) printf "%.1f\t%s\n", s[a], a }' "$M/compilacoes.tsv" |
  sort -t$'\t' -k1,1nr >"$M/alvos.tsv"
awk -F'\t' '$1 == "link" { o = $2; sub(/.*\//, "", o); printf "%.1f\t%s\n", $3 + $4, o }' "$LOG" |
  sort -t$'\t' -k1,1nr >"$M/ligacoes.tsv"

total=$(awk -v a="$u1" -v b="$s1" -v c="$u0" -v d="$s0" 'BEGIN { printf "%.1f", a + b - c - d }')
echo "== compilação a frio (sem cache), $JOBS em paralelo: $(dif "$t0" "$t1") s de relógio"
echo "   processador: $total s (usuário $(dif "$u0" "$u1"), sistema $(dif "$s0" "$s1"))"
echo "   compilações $(soma "$M/compilacoes.tsv") s em $(wc -l <"$M/compilacoes.tsv") objetos;" \
  "ligações $(soma "$M/ligacoes.tsv") s; o resto (moc, bibliotecas, cmake):" \
  "$(awk -v t="$total" -v a="$(soma "$M/compilacoes.tsv")" -v b="$(soma "$M/ligacoes.tsv")" 'BEGIN { printf "%.1f", t - a - b }') s"
echo "   programas de teste: $(grep -P '\t[a-z_]+_tests$' "$M/alvos.tsv" | awk -F'\t' '{ s += $1 } END { printf "%.1f", s }') s de compilação"
echo "== as $TOP compilações mais caras (s de processador, alvo, lote ou arquivo)"
head -n "$TOP" "$M/compilacoes.tsv"
echo "== os $TOP alvos mais caros de compilar (s de processador)"
head -n "$TOP" "$M/alvos.tsv"
echo "== as $TOP ligações mais caras (s de processador)"
head -n "$TOP" "$M/ligacoes.tsv"
fi

[ "${MEASURE_TESTS:-1}" = 1 ] || exit 0

# FIREBIRD_ENV names the settings of a server already running (for example
# another build's firebird-test.env) instead of starting one here.
if [ -n "${FIREBIRD_ENV:-}" ]; then
  cp "$FIREBIRD_ENV" "$MEASURE_BUILD/firebird-test.env"
else
  BUILD="$MEASURE_BUILD" scripts/firebird-start.sh
fi
fb=$(pgrep -x firebird | head -n 1 || true)
fb0=$(cpu_de "${fb:-0}")
echo "== testes: carga da máquina: $(uptime)"
t2=$(agora)
falhou=0
# CTest times each suite; each program's own report times each test.
rm -rf "$M/gtest"
mkdir -p "$M/gtest"
GTEST_OUTPUT="xml:$M/gtest/" BUILD="$MEASURE_BUILD" JOBS="$JOBS" \
  scripts/run-tests.sh --output-junit "$M/ctest.xml" >"$M/testes.log" 2>&1 || falhou=1
t3=$(agora)
cpu_filhos u2 s2
fb1=$(cpu_de "${fb:-0}")

# A typed test's name ends in its back-end: <...SQLite...> or <...Firebird...>.
awk '/<testcase / {
    n = $0; sub(/.* name="/, "", n); sub(/".*/, "", n)
    t = $0; sub(/.* time="/, "", t); sub(/".*/, "", t)
    gsub(/&lt;/, "<", n); gsub(/&gt;/, ">", n); gsub(/&amp;/, "\\&", n)
    b = "outro"
    if (n ~ /<[^>]*Firebird[^>]*>$/) b = "Firebird"; else if (n ~ /<[^>]*SQLite[^>]*>$/) b = "SQLite"
    printf "%.2f\t%s\t%s\n", t, b, n }' "$M/ctest.xml" | sort -t$'\t' -k1,1nr >"$M/testes.tsv"

# Wall time of each test inside its suite's process, from the programs' own
# reports: seconds, back-end, suite.test.
cat "$M"/gtest/*.xml 2>/dev/null | awk '/<testcase / && / time="/ {
    n = $0; sub(/.* name="/, "", n); sub(/".*/, "", n)
    c = $0; sub(/.* classname="/, "", c); sub(/".*/, "", c)
    t = $0; sub(/.* time="/, "", t); sub(/".*/, "", t)
    p = ""; if ($0 ~ / type_param="/) { p = $0; sub(/.* type_param="/, "", p); sub(/".*/, "", p) }
    b = "outro"
    if (p ~ /Firebird/) b = "Firebird"; else if (p ~ /SQLite/) b = "SQLite"
    printf "%.2f\t%s\t%s.%s\n", t, b, c, n }' | sort -t$'\t' -k1,1nr >"$M/testes-gtest.tsv"

# Processor seconds of each suite (its child processes included), and of
# each test program's suites together.
awk -F'\t' '$1 == "test" && $2 != "" { printf "%.1f\t%s\n", $3 + $4, $2 }' "$LOG" | sort -t$'\t' -k1,1nr >"$M/testes-cpu.tsv"
awk -F'\t' '{ split($2, p, " "); s[p[1]] += $1 } END { for (a in s) printf "%.1f\t%s\n", s[a], a }' "$M/testes-cpu.tsv" |
  sort -t$'\t' -k1,1nr >"$M/programas-cpu.tsv"

echo "== testes, $((2 * JOBS)) em paralelo: $(dif "$t2" "$t3") s de relógio; $(grep -m1 'tests passed' "$M/testes.log" || true)"
echo "   processador dos testes: $(awk -v a="$u2" -v b="$s2" -v c="$u1" -v d="$s1" 'BEGIN { printf "%.1f", a + b - c - d }') s;" \
  "do servidor Firebird no mesmo intervalo: $(dif "$fb0" "$fb1") s (compartilhado com o que mais o use)"
awk -F'\t' '{ n[$2]++; s[$2] += $1 } END { for (b in n) printf "   %s: %d suítes, soma dos tempos %.1f s\n", b, n[b], s[b] }' "$M/testes.tsv"
awk -F'\t' '{ n[$2]++; s[$2] += $1 } END { for (b in n) printf "   %s: %d testes, soma dos tempos %.1f s\n", b, n[b], s[b] }' "$M/testes-gtest.tsv"
echo "   processador dos testes, um a um: $(soma "$M/testes-cpu.tsv") s"
echo "== os $TOP programas de teste que mais usam o processador (s, todos os seus testes)"
head -n "$TOP" "$M/programas-cpu.tsv"
echo "== as $TOP suítes que mais usam o processador (s, programa e suíte)"
head -n "$TOP" "$M/testes-cpu.tsv"
for b in SQLite Firebird outro; do
  echo "== as $TOP suítes mais lentas ($b; s de relógio, pelo CTest)"
  awk -F'\t' -v b="$b" -v n="$TOP" '$2 == b && c++ < n { printf "%s\t%s\n", $1, $3 }' "$M/testes.tsv"
  echo "== os $TOP testes mais lentos ($b; s de relógio, dentro da suíte)"
  awk -F'\t' -v b="$b" -v n="$TOP" '$2 == b && c++ < n { printf "%s\t%s\n", $1, $3 }' "$M/testes-gtest.tsv"
done
exit $falhou
