#!/usr/bin/env bash
# scripts/shot.sh OUT.png: starts korvid under a private Xvfb with a fresh
# configuration folder, takes a screenshot once the first prompt is painted,
# then quits it with Ctrl+Shift+Q.
set -euo pipefail
out=${1:?usage: scripts/shot.sh OUT.png}
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${KORVID_BIN:-}
if [ -z "$bin" ]; then
  for b in "$here/build/release/src/korvid" "$here/build/test/src/korvid"; do
    [ -x "$b" ] && bin=$b && break
  done
fi
[ -n "$bin" ] || { echo "shot.sh: build korvid first (make build)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/cfg" "$tmp/home"
cat > "$tmp/inner.sh" <<INNER
set -u
XDG_CONFIG_HOME="$tmp/cfg" HOME="$tmp/home" QT_QPA_PLATFORM=xcb "$bin" &
pid=\$!
wid=\$(xdotool search --sync --onlyvisible --pid \$pid | head -n1)
xdotool windowfocus --sync "\$wid"
# The shell starts with the window; give it time to print and paint its first prompt.
sleep 2
import -window root "$out"
xdotool key ctrl+shift+q
wait \$pid
INNER
xvfb-run -a -s "-screen 0 1600x1000x24" bash "$tmp/inner.sh"
echo "wrote $out"
