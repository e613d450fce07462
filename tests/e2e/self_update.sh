#!/usr/bin/env bash
# tests/e2e/self_update.sh: the whole korvid binary updating itself, seen from
# outside on a real X server. korvid runs as an "AppImage" (a script that execs
# the build's binary), finds a newer version on a feed served on the loopback
# address, downloads it, quits through its quit path (store written, every
# pane's shell ended), replaces the AppImage and starts the new version, which
# here is a script that leaves a marker.
#
# Without a display it runs itself under a private Xvfb. Exit 77 when a tool it
# needs is missing (the test run counts that as skipped).
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
e2e_name=self-update
# shellcheck source=tests/e2e/steps.sh
. "$here/tests/e2e/steps.sh"
bin=$(korvid_binary) || { log "no korvid binary (build it first)" >&2; exit 1; }

for tool in Xvfb xvfb-run xdotool import jq python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "self-update: $tool is missing, skipped" >&2; exit 77; }
done

if [ -z "${KORVID_E2E_INNER:-}" ]; then
  export KORVID_E2E_INNER=1
  exec xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" "$@"
fi

out=${KORVID_E2E_OUT:-$here/build/e2e}/self-update
rm -rf "$out"
mkdir -p "$out"
tmp=$(mktemp -d)
home="$tmp/home"
cfg="$tmp/cfg"
state="$cfg/korvid"
store="$state/korvid-native.json"
feed="$tmp/feed"
# The AppImage's folder has a space and a quote in its name: the relaunch must
# run it as one path, never through a shell line.
apps="$tmp/my apps 'q"
appimage="$apps/korvid.AppImage"
marker="$tmp/marker"
mkdir -p "$home" "$cfg" "$state" "$feed" "$apps" "$tmp/bin" "$tmp/tmpdir"
server_pid=
korvid_pid=
step=0

cleanup() {
  [ -n "$korvid_pid" ] && kill -KILL "$korvid_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  if [ -f "$tmp/shell-pids" ]; then
    while read -r p; do kill -KILL "$p" 2>/dev/null || true; done <"$tmp/shell-pids"
  fi
  [ -n "${KORVID_E2E_KEEP:-}" ] || rm -rf "$tmp"
  [ -z "${KORVID_E2E_KEEP:-}" ] || echo "kept $tmp"
}
trap cleanup EXIT

on_fail() {
  [ -f "$feed/requests.log" ] && { log "requests to the feed:"; cat "$feed/requests.log"; }
  return 0
}

# running PID: the process exists and is not a zombie waiting to be reaped.
running() {
  [ -r "/proc/$1/stat" ] || return 1
  local s
  s=$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1) || return 1
  [ -n "$s" ] && [ "$s" != Z ]
}

# The user's own shell, behind a wrapper of the same name that notes the
# process id before it becomes that shell.
real_shell=${SHELL:-/bin/sh}
[ -x "$real_shell" ] || real_shell=/bin/sh
cat >"$tmp/bin/$(basename "$real_shell")" <<EOF
#!/bin/sh
echo \$\$ >> '$tmp/shell-pids'
exec '$real_shell' "\$@"
EOF
chmod 755 "$tmp/bin/$(basename "$real_shell")"

# Two panes in a store of the current format; the quit must write it again.
cat >"$store" <<'EOF'
{
  "workspaces": {
    "workspaces": [
      {
        "id": "wupdate", "name": "Workspace 1", "windowId": "main", "parked": false,
        "folder": "", "layout": "auto", "split": null,
        "panes": [
          {"id": "pone", "name": "", "note": "", "color": "cyan"},
          {"id": "ptwo", "name": "", "note": "", "color": "blue"}
        ],
        "activePaneId": "pone"
      }
    ],
    "activeByWindow": {"main": "wupdate"}
  }
}
EOF
touch -d '2000-01-01' "$store"
store_before=$(stat -c %Y "$store")

# The old version: the build's binary behind a script, as an AppImage runtime would run it.
cat >"$appimage" <<EOF
#!/bin/sh
exec '$bin' "\$@"
EOF
chmod 755 "$appimage"

# The new version: notes how it was started, then ends.
cat >"$feed/korvid-new.AppImage" <<'EOF'
#!/bin/sh
{ echo "relaunch=$KORVID_RELAUNCH"; echo "args=$#"; echo "nofile=$(ulimit -S -n)"; } > "$MARKER.tmp"
mv "$MARKER.tmp" "$MARKER"
EOF
sha=$(python3 -c 'import base64,hashlib,sys; print(base64.b64encode(hashlib.sha512(open(sys.argv[1],"rb").read()).digest()).decode())' \
  "$feed/korvid-new.AppImage")
cat >"$feed/latest-linux.json" <<EOF
{"version": "999.0.0", "notes": "end-to-end", "files": [{"url": "korvid-new.AppImage", "sha512": "$sha", "arch": "x64"}]}
EOF

python3 "$here/tests/updater/serve.py" "$feed" >"$tmp/server.out" 2>&1 &
server_pid=$!
wait_for 30 "the feed server listens" grep -q '^PORT ' "$tmp/server.out"
port=$(sed -n 's/^PORT //p' "$tmp/server.out")

# ---------------------------------------------------------------------------
started=$SECONDS
# Started under a soft limit of open files below the hard one: korvid raises its own,
# and the relaunched version starts under the one korvid was started with.
started_nofile=$(ulimit -S -n)
if [ "$(ulimit -H -n)" = unlimited ] || [ "$(ulimit -H -n)" -gt 512 ]; then started_nofile=512; fi
(ulimit -S -n "$started_nofile" &&
  exec env HOME="$home" XDG_CONFIG_HOME="$cfg" TMPDIR="$tmp/tmpdir" SHELL="$tmp/bin/$(basename "$real_shell")" \
  APPIMAGE="$appimage" KORVID_UPDATE_URL="http://127.0.0.1:$port/" KORVID_UPDATE_AUTOINSTALL=1 \
  MARKER="$marker" QT_QPA_PLATFORM=xcb "$appimage") 2>"$tmp/stderr" &
korvid_pid=$!

has_window() { [ -n "$(xdotool search --onlyvisible --pid "$korvid_pid" --name 'Workspace' 2>/dev/null | head -n1)" ]; }
two_shells() { [ -f "$tmp/shell-pids" ] && [ "$(wc -l <"$tmp/shell-pids")" -eq 2 ]; }
wait_for 60 "korvid shows a window" has_window
wait_for 60 "both panes' shells start" two_shells
shells=$(cat "$tmp/shell-pids")
for p in $shells; do running "$p" || fail "the shell $p ended before the update"; done
shot running-old-version

feed_asked() { grep -qs '^/latest-linux.json' "$feed/requests.log"; }
# The automatic check waits 10 s after start-up; allow a little for the clock's grain.
while ! feed_asked; do
  [ -n "$korvid_pid" ] && kill -0 "$korvid_pid" 2>/dev/null || fail "korvid ended before it checked for updates"
  [ $((SECONDS - started)) -lt 120 ] || fail "korvid never asked the feed (waited 120s)"
  sleep 0.1
done
asked_after=$((SECONDS - started))
[ "$asked_after" -ge 9 ] || fail "korvid asked the feed ${asked_after}s after start, before its first check is due"

gone() { ! kill -0 "$korvid_pid" 2>/dev/null; }
wait_for 120 "korvid quits after installing the update" gone
rc=0
wait "$korvid_pid" || rc=$?
korvid_pid=
[ "$rc" -eq 0 ] || fail "korvid exited with $rc after the update"

# The quit path ran: the store was written again, with both panes, and every shell ended.
[ "$(stat -c %Y "$store")" != "$store_before" ] || fail "the store was not written at the quit"
[ "$(jq -r '[.workspaces.workspaces[0].panes[].id] | join(" ")' "$store")" = "pone ptwo" ] ||
  fail "the store lost the panes: $(jq -c '.workspaces' "$store")"
no_shell_left() { for p in $shells; do ! running "$p" || return 1; done; }
wait_for 30 "every pane's shell ends with korvid" no_shell_left

# The AppImage holds the new bytes, executable, with nothing left beside it.
cmp -s "$appimage" "$feed/korvid-new.AppImage" || fail "the AppImage was not replaced by the new version"
[ "$(stat -c %a "$appimage")" = 755 ] || fail "the new AppImage has mode $(stat -c %a "$appimage"), not 755"
[ "$(ls -A "$apps")" = korvid.AppImage ] || fail "files left beside the AppImage: $(ls -A "$apps")"
grep -q '^/korvid-new.AppImage$' "$feed/requests.log" || fail "the new version was not downloaded from the feed"

# The new version was started once the old one had ended, told where it runs from.
wait_for 60 "the relaunched version leaves its marker" test -f "$marker"
[ "$(cat "$marker")" = "relaunch=$appimage"$'\n'"args=0"$'\n'"nofile=$started_nofile" ] ||
  fail "the relaunch marker reads: $(cat "$marker")"
shot after-update

log "passed; screenshots in $out"
