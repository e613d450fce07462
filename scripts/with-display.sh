#!/usr/bin/env bash
# Runs a command with an X display: the current one, or a private Xvfb when there is none.
# Most tests use Qt's offscreen platform; the few that need a real X server use this display.
set -euo pipefail
if [ -n "${DISPLAY:-}" ] || ! command -v xvfb-run >/dev/null 2>&1; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
