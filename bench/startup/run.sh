#!/bin/sh
# bench/startup/run.sh [RUNS]: time from exec to the window's first map and to
# the start of the shell inside it, for korvid beside st and qterminal, each on
# a fresh Xvfb, through the shared peers harness (../shared/bench/peers).
# Build a release korvid first (make bench). Results: /tmp/korvid-peers/results.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${KORVID_BIN:-$root/build/release/src/korvid}
peers=${PEERS:-$root/../shared/bench/peers}
[ -x "$bin" ] || { echo "build korvid first: make bench (or set KORVID_BIN)" >&2; exit 1; }
exec python3 "$peers/run.py" --phases startup --startup-runs "${1:-5}" \
  --term "korvid=sh $here/korvid-run.sh $bin {cmd_str}" --terms st,qterminal,korvid
