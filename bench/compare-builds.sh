#!/usr/bin/env bash
# Runs one benchmark program of two build folders (say, a build of an older
# commit and this one) in alternating rounds, the first to start changing
# every round, and prints for each measure the median processor time of
# each build and their ratio, with every round's ratio. Processor time, not
# the clock: on a machine shared with other jobs it moves least with the
# load; the load average at the start and end of each run is logged as well,
# and figures are compared only with figures taken under a like load.
#
#   bench/compare-builds.sh <old build> <new build> <program> <rounds> <out folder> [program arguments...]
#   bench/compare-builds.sh ../old/build-bench build-bench bench_grade 5 /tmp/grade --benchmark_filter='BM_Linha/'
#
# Each run's whole output stays in <out folder>/{old,new}_<round>.txt and
# the loads in <out folder>/log. Measures are read from the console table of
# Google Benchmark (name, time, processor time, iterations).
set -uo pipefail
if [ $# -lt 5 ]; then
  sed -n '2,16p' "$0" >&2
  exit 2
fi
old=$1 new=$2 program=$3 rounds=$4 out=$5
shift 5
mkdir -p "$out"
for ((i = 1; i <= rounds; i++)); do
  if ((i % 2)); then order="old new"; else order="new old"; fi
  for side in $order; do
    if [ "$side" = old ]; then dir=$old; else dir=$new; fi
    echo "$program $side $i start: $(uptime)" >>"$out/log"
    "$dir/bench/$program" "$@" >"$out/${side}_$i.txt" 2>&1
    echo "$program $side $i end ($?): $(uptime)" >>"$out/log"
  done
done
# name, processor time in microseconds, side, round
for f in "$out"/old_*.txt "$out"/new_*.txt; do
  b=${f##*/}
  b=${b%.txt}
  sed 's/\x1b\[[0-9;]*m//g' "$f" | awk -v side="${b%_*}" -v round="${b#*_}" '
    /^BM_/ && NF >= 6 && $3 ~ /^(ns|us|ms|s)$/ && $5 ~ /^(ns|us|ms|s)$/ {
      f["ns"] = 0.001; f["us"] = 1; f["ms"] = 1000; f["s"] = 1000000
      n = $1; sub(/\/min_time:[0-9.]+/, "", n); sub(/\/iterations:[0-9]+/, "", n)
      print n, $4 * f[$5], side, round
    }'
done | sort -k1,1 -k3,3 -k2,2n | awk '
  function median(a, n) { return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
  function flush() {
    if (name == "") return
    line = sprintf("%-40s old %10.1f us  new %10.1f us", name, no ? median(o, no) : 0, nn ? median(w, nn) : 0)
    if (no && nn) line = line sprintf("  new/old %.3f  rounds %d/%d  by round", median(w, nn) / median(o, no), no, nn)
    for (r = 1; r <= maxr; r++) if ((r in ro) && (r in rn)) line = line sprintf(" %.2f", rn[r] / ro[r])
    print line
  }
  $1 != name { flush(); name = $1; no = nn = maxr = 0; delete o; delete w; delete ro; delete rn }
  { if ($3 == "old") { o[++no] = $2; ro[$4] = $2 } else { w[++nn] = $2; rn[$4] = $2 }
    if ($4 > maxr) maxr = $4 }
  END { flush() }'
