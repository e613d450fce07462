#!/usr/bin/env bash
# bench/idle/run.sh [SECONDS]: what korvid costs while nobody uses it. korvid
# starts on a private Xvfb with four panes, each a shell at its prompt; once it
# has settled, the CPU time (user + system) of korvid itself and of its shells,
# its resident memory and how often its threads wake up are measured over
# SECONDS (30 by default).
#
# KORVID_BIN picks the binary (default: the release build, else the test
# build). IDLE_SETTLE is the wait before measuring (default 5 s);
# IDLE_BLINK=1 turns the cursor blink on in the prepared settings.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${KORVID_BIN:-}
if [ -z "$bin" ]; then
  for b in "$root/build/release/src/korvid" "$root/build/bench/src/korvid" "$root/build/test/src/korvid"; do
    [ -x "$b" ] && bin=$b && break
  done
fi
[ -n "$bin" ] && [ -x "$bin" ] || { echo "idle: build korvid first (or set KORVID_BIN)" >&2; exit 1; }
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null 2>&1 || { echo "idle: $tool is missing" >&2; exit 1; }
done

if [ -z "${IDLE_INNER:-}" ]; then
  export IDLE_INNER=1
  exec xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" "$@"
fi

secs=${1:-30}
settle=${IDLE_SETTLE:-5}
blink=false
[ "${IDLE_BLINK:-0}" = 1 ] && blink=true
tick=$(getconf CLK_TCK)
tmp=$(mktemp -d /tmp/korvid-idle.XXXXXX)
mkdir -p "$tmp/home" "$tmp/cfg/korvid"
pid=
cleanup() {
  [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# Four panes in one workspace; the update check stays off so that no network
# work falls into the window.
cat >"$tmp/cfg/korvid/korvid-native.json" <<EOF
{
  "settings": {"terminal": {"cursorBlink": $blink}, "updates": {"autoCheck": false}},
  "workspaces": {
    "workspaces": [
      {"id": "widle", "name": "Workspace 1", "windowId": "main", "parked": false, "folder": "",
       "layout": "auto", "split": null,
       "panes": [
         {"id": "p1", "name": "", "note": "", "color": "cyan"},
         {"id": "p2", "name": "", "note": "", "color": "blue"},
         {"id": "p3", "name": "", "note": "", "color": "green"},
         {"id": "p4", "name": "", "note": "", "color": "amber"}
       ],
       "activePaneId": "p1"}
    ],
    "activeByWindow": {"main": "widle"}
  }
}
EOF

HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/cfg" SHELL=${SHELL:-/bin/sh} QT_QPA_PLATFORM=xcb "$bin" \
  2>"$tmp/stderr" &
pid=$!

deadline=$((SECONDS + 60))
until [ -n "$(xdotool search --onlyvisible --pid "$pid" --name Workspace 2>/dev/null)" ]; do
  [ $SECONDS -lt $deadline ] || { echo "idle: no window after 60 s" >&2; cat "$tmp/stderr" >&2; exit 1; }
  sleep 0.2
done
until [ "$(pgrep -c -P "$pid" || true)" -ge 4 ]; do
  [ $SECONDS -lt $deadline ] || { echo "idle: the four shells did not start" >&2; exit 1; }
  sleep 0.2
done
sleep "$settle"

# cpu PID: utime + stime in clock ticks (fields 14 and 15 after the command name).
cpu() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
# children_cpu: korvid's live children (the shells) plus the ones it has reaped.
children_cpu() {
  local sum own
  own=$(sed 's/^.*) //' "/proc/$pid/stat" | awk '{ print $14 + $15 }')
  sum=$own
  for c in $(pgrep -P "$pid"); do
    sum=$((sum + $(cpu "$c" 2>/dev/null || echo 0)))
  done
  echo "$sum"
}
# switches: voluntary context switches of every thread (each one a wake-up after a sleep).
switches() { cat /proc/"$pid"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s }'; }
main_switches() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$pid/status"; }
rss_kib() { awk '/^VmRSS/ { print $2 }' "/proc/$pid/status"; }
threads() { ls "/proc/$pid/task" | wc -l; }

cpu0=$(cpu "$pid")
kids0=$(children_cpu)
sw0=$(switches)
msw0=$(main_switches)
rss0=$(rss_kib)
t0=$(date +%s.%N)
rss_max=$rss0
for _ in $(seq "$secs"); do
  sleep 1
  r=$(rss_kib)
  [ "$r" -gt "$rss_max" ] && rss_max=$r
done
t1=$(date +%s.%N)
cpu1=$(cpu "$pid")
kids1=$(children_cpu)
sw1=$(switches)
msw1=$(main_switches)
rss1=$(rss_kib)

awk -v t0="$t0" -v t1="$t1" -v c0="$cpu0" -v c1="$cpu1" -v k0="$kids0" -v k1="$kids1" \
  -v s0="$sw0" -v s1="$sw1" -v m0="$msw0" -v m1="$msw1" -v tick="$tick" \
  -v r0="$rss0" -v r1="$rss1" -v rm="$rss_max" -v th="$(threads)" -v blink="$blink" 'BEGIN {
  wall = t1 - t0
  printf "korvid idle, 4 panes, cursor blink %s, %.1f s measured\n", blink, wall
  printf "  korvid CPU:        %6.0f ms  (%.2f%% of one core)\n", (c1 - c0) * 1000 / tick, (c1 - c0) / tick / wall * 100
  printf "  shells CPU:        %6.0f ms\n", (k1 - k0) * 1000 / tick
  printf "  RSS:               %6.1f MiB at start, %.1f MiB at end, %.1f MiB peak\n", r0 / 1024, r1 / 1024, rm / 1024
  printf "  wake-ups:          %6.1f /s all %d threads, %.1f /s main thread\n", (s1 - s0) / wall, th, (m1 - m0) / wall
}'
