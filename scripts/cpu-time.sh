#!/usr/bin/env bash
# Compiler, linker and test launcher of scripts/measure-build.sh: runs the
# command and appends one line to the log named first: the kind of step
# (compile, link or test), what it made (the file after -o; for a test, the
# program and the test it ran) and the processor time it took, user and
# system seconds, its child processes included.
#   scripts/cpu-time.sh <log> <compile|link|test> <command...>
log=$1 kind=$2
shift 2
out="" prev=""
for a in "$@"; do
  [ "$prev" = "-o" ] && out=$a
  case $a in --gtest_filter=*) out="${1##*/} ${a#--gtest_filter=}" ;; esac
  prev=$a
done
"$@"
rc=$?
# `times` prints the shell's own times, then its children's: the command's.
t=$(mktemp)
times >"$t"
tail -n 1 "$t" | awk -v k="$kind" -v o="$out" '
  function s(x,  m) { m = x; sub(/m.*/, "", m); sub(/^[0-9]+m/, "", x); sub(/s$/, "", x); return m * 60 + x }
  { printf "%s\t%s\t%.3f\t%.3f\n", k, o, s($1), s($2) }' >>"$log"
rm -f "$t"
exit $rc
