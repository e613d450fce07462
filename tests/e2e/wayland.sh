#!/usr/bin/env bash
# tests/e2e/wayland.sh: korvid on Wayland, seen from outside. A private weston
# with its headless backend gives a Wayland socket of its own (in a private
# XDG_RUNTIME_DIR); korvid runs on Qt's wayland platform with a fresh home:
#   1. it starts, a shell runs in its pane, and SIGTERM quits it with the store
#      written and no shell left;
#   2. a second korvid on the same store says it is already running and leaves;
#   3. started again on a store with two workspaces of two panes, it restores
#      them: a shell per pane of the active one, names and notes kept.
# Weston's headless backend takes no input from outside (the test-input
# protocol is not packaged), so restoring a stored workspace stands in for keys.
#
# Exit 77 when weston, Qt's wayland platform or jq is missing (the test run
# counts that as skipped).
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
e2e_name=wayland
# shellcheck source=tests/e2e/steps.sh
. "$here/tests/e2e/steps.sh"
# No X screen to take pictures of.
shot() { :; }
bin=$(korvid_binary) || { log "no korvid binary (build it first)" >&2; exit 1; }

for tool in weston jq; do
  command -v "$tool" >/dev/null 2>&1 || { echo "wayland: $tool is missing, skipped" >&2; exit 77; }
done
plugin_dir=$(qtpaths6 --plugin-dir 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
if ! ls "$plugin_dir"/platforms/libqwayland-*.so >/dev/null 2>&1; then
  echo "wayland: Qt's wayland platform (qt6-wayland) is missing, skipped" >&2
  exit 77
fi

tmp=$(mktemp -d)
home="$tmp/home"
runtime="$tmp/runtime"
state="$home/.config/korvid"
store="$state/korvid-native.json"
socket="korvid-e2e-$$"
mkdir -p "$home" "$runtime" "$tmp/shells"
chmod 700 "$runtime"
weston_pid=
korvid_pid=
step=0

cleanup() {
  [ -n "$korvid_pid" ] && kill -KILL "$korvid_pid" 2>/dev/null || true
  for f in "$tmp"/shells/*; do
    [ -e "$f" ] && kill -KILL "$(basename "$f")" 2>/dev/null || true
  done
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null || true
  [ -n "${KORVID_E2E_KEEP:-}" ] || rm -rf "$tmp"
  [ -z "${KORVID_E2E_KEEP:-}" ] || echo "kept $tmp"
}
trap cleanup EXIT

on_fail() {
  [ -f "$tmp/weston.log" ] && { log "weston's log (end):"; tail -20 "$tmp/weston.log"; }
  return 0
}

# Every shell (a login bash) leaves its process id in $tmp/shells, once per start.
cat >"$home/.bash_profile" <<EOF
: >"$tmp/shells/\$\$"
PS1='wayland\$ '
EOF

export HOME="$home" XDG_RUNTIME_DIR="$runtime" SHELL=/bin/bash
unset DISPLAY XDG_CONFIG_HOME KORVID_RELAUNCH
export WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland

weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --width=1600 --height=1000 \
  >"$tmp/weston.log" 2>&1 &
weston_pid=$!
wait_for 20 "weston's socket" test -S "$runtime/$socket"

shells() { find "$tmp/shells" -type f | wc -l; }
live_shells() {
  local n=0 f
  for f in "$tmp"/shells/*; do
    [ -e "$f" ] && kill -0 "$(basename "$f")" 2>/dev/null && n=$((n + 1))
  done
  echo "$n"
}
shells_at_least() { [ "$(shells)" -ge "$1" ]; }

# quit_korvid: SIGTERM, then korvid must end by itself within 15 s.
quit_korvid() {
  kill -TERM "$korvid_pid"
  local deadline=$((SECONDS + 15))
  while kill -0 "$korvid_pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "korvid did not quit on SIGTERM"
    sleep 0.1
  done
  wait "$korvid_pid" || fail "korvid ended with status $? on SIGTERM"
  korvid_pid=
}

no_shell_left() {
  local deadline=$((SECONDS + 5))
  while [ "$(live_shells)" -ne 0 ]; do
    [ $SECONDS -lt $deadline ] || fail "$(live_shells) shell(s) still running after korvid quit"
    sleep 0.1
  done
}

# An address-sanitizer build checks korvid's exit for leaks. The Wayland client library and
# the platform plugin keep a few hundred bytes that korvid cannot free; korvid's own leaks
# are looked for by every other test of that build.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# 1. First start: a shell runs, SIGTERM writes the store.
log "first start on $socket"
"$bin" >"$tmp/stdout" 2>"$tmp/stderr" &
korvid_pid=$!
wait_for 20 "a shell in the first pane" shells_at_least 1
sleep 1
kill -0 "$korvid_pid" 2>/dev/null || fail "korvid ended by itself"
[ "$(live_shells)" -eq 1 ] || fail "expected one shell, found $(live_shells)"

# 2. A second korvid on the same store: one line, it leaves, the store is the first's.
"$bin" >"$tmp/second.out" 2>"$tmp/second.err" &
second=$!
wait_for 15 "the second korvid's message" grep -q "korvid is already running" "$tmp/second.err"
kill -TERM "$second" 2>/dev/null || true
second_status=0
wait "$second" || second_status=$?
[ "$second_status" -ne 0 ] || fail "the second korvid reported success"
kill -0 "$korvid_pid" 2>/dev/null || fail "the first korvid ended when the second started"
[ "$(shells)" -eq 1 ] || fail "the second korvid started a shell"

quit_korvid
no_shell_left
[ -f "$store" ] || fail "no store written at quit"
jq -e '.workspaces.workspaces | length == 1' "$store" >/dev/null || fail "the store lacks its workspace"
pane=$(jq -r '.workspaces.workspaces[0].panes[0].id' "$store")
jq -e --arg p "$pane" '.paneCwds[$p] == env.HOME' "$store" >/dev/null ||
  fail "the pane's folder is not in the store: $(jq -c .paneCwds "$store")"
log "ok: started, ran a shell, refused a second korvid, quit on SIGTERM with the store written"

# 3. A stored pair of workspaces comes back: the active one's two panes get shells.
jq '.workspaces.workspaces = [
      {"id": "wa", "name": "Docs", "windowId": "main", "layout": "auto", "parked": false, "folder": "",
       "panes": [{"id": "pa1", "name": "left", "note": "build", "color": "cyan"},
                 {"id": "pa2", "name": "right", "note": "", "color": null}],
       "split": null, "activePaneId": "pa2"},
      {"id": "wb", "name": "Later", "windowId": "main", "layout": "auto", "parked": true, "folder": "",
       "panes": [{"id": "pb1", "name": "", "note": "", "color": null}],
       "split": null, "activePaneId": "pb1"}]
    | .workspaces.activeByWindow = {"main": "wa"} | .paneCwds = {"pa1": "/tmp"}' "$store" >"$tmp/store.json"
mv "$tmp/store.json" "$store"
rm -f "$tmp"/shells/*
"$bin" >"$tmp/stdout" 2>"$tmp/stderr" &
korvid_pid=$!
wait_for 20 "a shell in each pane of the restored workspace" shells_at_least 2
sleep 1
[ "$(live_shells)" -eq 2 ] || fail "expected two shells, found $(live_shells)"
quit_korvid
no_shell_left
jq -e '[.workspaces.workspaces[] | .name] == ["Docs", "Later"]' "$store" >/dev/null ||
  fail "workspaces not kept: $(jq -c '.workspaces.workspaces' "$store")"
jq -e '.workspaces.workspaces[0].panes | map([.id, .name, .note, .color]) ==
         [["pa1", "left", "build", "cyan"], ["pa2", "right", "", null]]' "$store" >/dev/null ||
  fail "panes not kept: $(jq -c '.workspaces.workspaces[0].panes' "$store")"
jq -e '.workspaces.workspaces[1].parked and .paneCwds.pa1 == "/tmp"' "$store" >/dev/null ||
  fail "parked workspace or folder not kept"
log "ok: a stored workspace came back with a shell per pane and was written again at SIGTERM"
