#!/bin/sh
# Runs a test against a throwaway PostgreSQL cluster: pg_virtualenv makes it, sets PGHOST, PGPORT,
# PGUSER and PGPASSWORD for its administrator, and removes it afterwards.
set -u
if ! command -v pg_virtualenv >/dev/null 2>&1 || ! ls /usr/lib/postgresql/*/bin/postgres >/dev/null 2>&1; then
  echo "SKIP: no PostgreSQL server to test with (packages postgresql-common and postgresql-15; see scripts/install-deps)"
  exit 77
fi
# -t: a cluster in a temporary folder also for root, so runs side by side never meet.
# lc_messages=C: the server's refusals in the words the tests look for.
exec pg_virtualenv -t -o lc_messages=C "$@"
