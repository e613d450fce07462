# Step helpers shared by the end-to-end scripts, sourced once the script has set
# here (the source tree) and e2e_name (the log prefix). The step helpers use out
# (the screenshot folder), tmp (the scratch folder) and step, set by the script
# before its first step. A script may define on_fail to print more when a step fails.

# The korvid to try: KORVID_BIN when set, else the test build's, else the release build's.
korvid_binary() {
  local b
  if [ -n "${KORVID_BIN:-}" ]; then
    [ -x "$KORVID_BIN" ] && echo "$KORVID_BIN"
    return
  fi
  for b in "$here/build/test/src/korvid" "$here/build/release/src/korvid"; do
    [ -x "$b" ] && { echo "$b"; return 0; }
  done
  return 1
}

log() { printf '%s: %s\n' "$e2e_name" "$*"; }

# shot NAME: a screenshot of the whole screen, numbered in step order.
shot() {
  step=$((step + 1))
  import -window root "$(printf '%s/%02d-%s.png' "$out" "$step" "$1")" 2>/dev/null || true
}

fail() {
  log "FAILED: $*"
  shot failed
  [ -f "$tmp/stderr" ] && { log "korvid's standard error:"; cat "$tmp/stderr"; }
  if declare -F on_fail >/dev/null; then on_fail; fi
  exit 1
}

# wait_for SECONDS DESCRIPTION COMMAND...: runs COMMAND until it succeeds.
wait_for() {
  local secs=$1 what=$2
  shift 2
  local deadline=$((SECONDS + secs))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || fail "$what (waited ${secs}s)"
    sleep 0.1
  done
}
