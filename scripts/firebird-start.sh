#!/usr/bin/env bash
# Starts the local Firebird 3 server for the database tests (there is no
# systemd on CI machines) and writes the connection settings the tests read
# into build/firebird-test.env (readable by root only).
set -euo pipefail
BUILD=${BUILD:-build}
mkdir -p "$BUILD"
ENVFILE="$BUILD/firebird-test.env"

if ! command -v isql-fb >/dev/null; then
  echo "Firebird não instalado; os testes em Firebird serão pulados." >&2
  : > "$ENVFILE"; exit 0
fi

if ! pgrep -x firebird >/dev/null && ! pgrep -x fbguard >/dev/null; then
  # In a session of its own: a server started from a job that is later
  # stopped as a whole (a terminal closed, a runner ending its job) must not
  # go down with it while other runs use it.
  if [ -x /etc/init.d/firebird3.0 ]; then
    setsid /etc/init.d/firebird3.0 start >/dev/null 2>&1 < /dev/null || true
  fi
  if ! pgrep -x firebird >/dev/null; then
    (setsid /usr/sbin/fbguard -daemon -forever >/dev/null 2>&1 < /dev/null &) || true
  fi
fi

PASSFILE=/etc/firebird/3.0/SYSDBA.password
PASS=""
if [ -r "$PASSFILE" ]; then
  PASS=$(sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$PASSFILE")
fi
DATADIR=/var/lib/firebird/3.0/data
mkdir -p "$DATADIR/pradomeris-tests"
chown firebird:firebird "$DATADIR/pradomeris-tests" 2>/dev/null || true
chmod 0777 "$DATADIR/pradomeris-tests"

# Wait for the server to listen. It binds the first address "localhost"
# resolves to: ::1 on a stock Debian /etc/hosts, 127.0.0.1 on others; the
# tests connect through the name, so either works.
for _ in $(seq 1 50); do
  if (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null || (exec 3<>/dev/tcp/::1/3050) 2>/dev/null; then break; fi
  sleep 0.2
done

# Each test copies its database from a prepared file, made by the first test
# that needs it: the empty one, or one made from it with the tables a test
# declares (named after it and a digest of their DDL). The name carries the
# server's build, so a server of another version never gets a file of the
# old one; the empty one is never deleted here, since test runs of other
# clones may be copying it right now. Databases of test runs that were killed
# before dropping theirs go after a day, and so do prepared files of other
# server versions and of tables: a test that finds none makes it again.
VERSAO=$(cksum 2>/dev/null </usr/sbin/firebird | cut -d' ' -f1 || true)
MODELO="$DATADIR/pradomeris-tests/modelo-${VERSAO:-0}.fdb"
find "$DATADIR/pradomeris-tests" -maxdepth 1 -name '*.fdb' ! -name "${MODELO##*/}" -mmin +1440 -delete 2>/dev/null || true

umask 077
cat > "$ENVFILE" <<ENV
PRADOMERIS_FB_HOST=localhost
PRADOMERIS_FB_USER=SYSDBA
PRADOMERIS_FB_PASSWORD=$PASS
PRADOMERIS_FB_DIR=$DATADIR/pradomeris-tests
PRADOMERIS_FB_MODELO=$MODELO
ENV
