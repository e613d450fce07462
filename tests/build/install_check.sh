#!/usr/bin/env bash
# tests/build/install_check.sh BUILD_DIR PREFIX SOURCE_DIR: installs the build into a
# temporary staging folder (DESTDIR) as `cmake --install` does for a desktop install,
# and checks what lands there: the program, the shell integration, the desktop entry
# (valid for desktop-file-validate) and the icon it names. CMAKE: the cmake to run.
set -euo pipefail

build=$1
prefix=$2
source=$3

fail() {
  echo "install: $*" >&2
  exit 1
}

command -v desktop-file-validate >/dev/null ||
  fail "desktop-file-validate is missing (scripts/install-deps.sh installs desktop-file-utils)"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage "${CMAKE:-cmake}" --install "$build" >"$stage.log" 2>&1 || { cat "$stage.log" >&2; rm -f "$stage.log"; fail "cmake --install failed"; }
rm -f "$stage.log"
root=$stage$prefix

[ -x "$root/bin/korvid" ] || fail "no program at bin/korvid"

(cd "$source/resources/shell" && find . -type f) | while read -r script; do
  cmp -s "$source/resources/shell/$script" "$root/share/korvid/shell/$script" ||
    fail "shell integration: share/korvid/shell/${script#./} is missing or differs"
done

entry=$root/share/applications/korvid.desktop
[ -f "$entry" ] || fail "no desktop entry at share/applications/korvid.desktop"
# Errors, warnings and hints alike: a clean entry draws no remark.
remarks=$(desktop-file-validate "$entry" 2>&1) && [ -z "$remarks" ] ||
  fail "desktop-file-validate does not pass the desktop entry: $remarks"

key() { sed -n "s/^$1=//p" "$entry" | head -n 1; }
[ "$(key Terminal)" = false ] || fail "the entry must say Terminal=false"
[[ ";$(key Categories)" == *";TerminalEmulator;"* ]] || fail "the entry is not in the TerminalEmulator category"
exec_program=$(key Exec)
exec_program=${exec_program%% *}
[ "$exec_program" = "$(basename "$root/bin/korvid")" ] || fail "Exec runs $exec_program, not the installed korvid"

icon=$root/share/icons/hicolor/scalable/apps/$(key Icon).svg
[ -f "$icon" ] || fail "the entry's icon $(key Icon) is not installed as share/icons/hicolor/scalable/apps/$(key Icon).svg"
# A scalable icon is drawn in a square: its view box must be one.
python3 - "$icon" <<'EOF' || fail "the icon is not an SVG with a square view box"
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "{http://www.w3.org/2000/svg}svg", root.tag
_, _, width, height = (float(v) for v in root.get("viewBox").split())
assert width == height > 0, (width, height)
EOF

echo "install: bin/korvid, share/korvid/shell, share/applications/korvid.desktop and its icon are in place"
