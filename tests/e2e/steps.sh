# Step helpers shared by the end-to-end scripts; sourced after the script has set
# e2e_name (the log prefix), out (the screenshot folder), tmp (its scratch folder)
# and step=0. A script may define on_fail to print more when a step fails.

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
