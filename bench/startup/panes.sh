#!/usr/bin/env bash
# bench/startup/panes.sh [RUNS]: korvid from exec to the first map of its window
# with a store of one live pane and with a store of 200 (50 workspaces of 4 panes,
# bash), each run on a fresh Xvfb, medians of RUNS (5); and what each extra pane
# costs, (t200 - t1) / 199. Also korvid's CPU time by the map.
#
# KORVID_BINS="before=PATH after=PATH" compares builds in one run, their runs
# interleaved; default: the release build. PANES_WORKSPACES and PANES_EACH change
# the large store (50 and 4).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
runs=${1:-5}
workspaces=${PANES_WORKSPACES:-50}
each=${PANES_EACH:-4}
bins=${KORVID_BINS:-}
if [ -z "$bins" ]; then
  for b in "$root/build/release/src/korvid" "$root/build/bench/src/korvid"; do
    [ -x "$b" ] && bins="korvid=$b" && break
  done
fi
[ -n "$bins" ] || { echo "panes: build korvid first: make bench (or set KORVID_BINS)" >&2; exit 1; }
for tool in xvfb-run cc bash; do
  command -v "$tool" >/dev/null 2>&1 || { echo "panes: $tool is missing" >&2; exit 1; }
done

tmp=$(mktemp -d /tmp/korvid-panes.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
cc -O2 -o "$tmp/first_map" "$here/first_map.c" -lX11

# A store of $1 workspaces of $2 live panes in window "main"; no update check.
store() {
  local w p sep="" panes
  printf '{"settings": {"updates": {"autoCheck": false}}, "workspaces": {"workspaces": ['
  for ((w = 0; w < $1; w++)); do
    panes=""
    for ((p = 0; p < $2; p++)); do
      [ $p -gt 0 ] && panes+=", "
      panes+="{\"id\": \"p${w}x${p}\", \"name\": \"\", \"note\": \"\", \"color\": \"cyan\"}"
    done
    printf '%s{"id": "w%d", "name": "Workspace %d", "windowId": "main", "parked": false, "folder": "", "layout": "auto", "split": null, "panes": [%s], "activePaneId": "p%dx0"}' \
      "$sep" "$w" $((w + 1)) "$panes" "$w"
    sep=", "
  done
  printf '], "activeByWindow": {"main": "w0"}}}\n'
}
store 1 1 >"$tmp/store-1.json"
store "$workspaces" "$each" >"$tmp/store-big.json"
big=$((workspaces * each))

# One start: prints "map_ms=... cpu_ms=... children=...".
one() {
  local bin=$1 stored=$2 dir
  dir=$(mktemp -d "$tmp/run.XXXXXX")
  mkdir -p "$dir/home" "$dir/cfg/korvid"
  cp "$stored" "$dir/cfg/korvid/korvid-native.json"
  HOME="$dir/home" XDG_CONFIG_HOME="$dir/cfg" SHELL=/bin/bash QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1600x1000x24" "$tmp/first_map" -t 180 -- "$bin" 2>/dev/null | tail -1
  rm -rf "$dir"
}

field() { sed -n "s/.*$1=\\([-0-9.]*\\).*/\\1/p"; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "nan" }'; }

for ((r = 1; r <= runs; r++)); do
  for entry in $bins; do
    name=${entry%%=*}
    bin=${entry#*=}
    for n in 1 "$big"; do
      stored="$tmp/store-1.json"
      [ "$n" = 1 ] || stored="$tmp/store-big.json"
      line=$(one "$bin" "$stored")
      echo "run $r $name $n panes: $line" >&2
      echo "$line" | field map_ms >>"$tmp/$name-$n.map"
      echo "$line" | field cpu_ms >>"$tmp/$name-$n.cpu"
    done
  done
done

echo "| build | 1 pane: first map | CPU | $big panes: first map | CPU | per extra pane |"
echo "|---|---|---|---|---|---|"
for entry in $bins; do
  name=${entry%%=*}
  t1=$(median <"$tmp/$name-1.map")
  tn=$(median <"$tmp/$name-$big.map")
  c1=$(median <"$tmp/$name-1.cpu")
  cn=$(median <"$tmp/$name-$big.cpu")
  per=$(awk -v a="$t1" -v b="$tn" -v n="$big" 'BEGIN { printf "%.1f", (b - a) / (n - 1) }')
  echo "| $name | $t1 ms | $c1 ms | $tn ms | $cn ms | $per ms |"
done
