#!/usr/bin/env bash
# Runs the whole test suite; database tests also run on the local Firebird
# server when scripts/firebird-start.sh found it. Arguments go to CTest.
set -euo pipefail
BUILD=${BUILD:-build}
if [ -s "$BUILD/firebird-test.env" ]; then
  set -a; . "$BUILD/firebird-test.env"; set +a
fi
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
# Twice as many tests as cores: most of a database test's time is spent
# waiting for the Firebird server and isql-fb, not on the processor.
ctest --output-on-failure -j "$(( 2 * ${JOBS:-$(nproc)} ))" --timeout 900 "$@"
