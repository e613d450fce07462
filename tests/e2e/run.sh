#!/usr/bin/env bash
# tests/e2e/run.sh: korvid from the build, tried as a new user would on a real X
# server: an empty home and configuration folder, the user's own shell, openbox as
# the window manager, keys and clicks through xdotool. Each step leaves a screenshot
# in build/e2e/. Every check waits for its condition with a generous deadline; how
# fast korvid is never matters here. What the window paints (where the pane grid,
# menus and swatches are, which cells a shell painted) is read from screenshots by
# tests/e2e/probe.py.
#
# Without a display it runs itself under a private Xvfb. Exit 77 when a tool it
# needs is missing (the test run counts that as skipped).
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
e2e_name=e2e
# shellcheck source=tests/e2e/steps.sh
. "$here/tests/e2e/steps.sh"
bin=$(korvid_binary) || { log "no korvid binary (build it first)" >&2; exit 1; }

for tool in Xvfb xvfb-run openbox xdotool import jq xprop python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "e2e: $tool is missing, skipped" >&2; exit 77; }
done

if [ -z "${KORVID_E2E_INNER:-}" ]; then
  export KORVID_E2E_INNER=1
  exec xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" "$@"
fi

out=${KORVID_E2E_OUT:-$here/build/e2e}
# Only this run's own screenshots go: the self-update run keeps its own in a subfolder.
mkdir -p "$out"
rm -f "$out"/*.png
tmp=$(mktemp -d)
home="$tmp/home"
cfg="$tmp/cfg"
state="$cfg/korvid"
store="$state/korvid-native.json"
mkdir -p "$home" "$cfg"
wm_pid=
korvid_pid=
step=0

cleanup() {
  [ -n "$korvid_pid" ] && kill -KILL "$korvid_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  # Shells of a killed korvid end on their hang-up and may still write their history: try twice.
  [ -n "${KORVID_E2E_KEEP:-}" ] || rm -rf "$tmp" 2>/dev/null || { sleep 1; rm -rf "$tmp"; }
  [ -z "${KORVID_E2E_KEEP:-}" ] || echo "kept $tmp"
}
trap cleanup EXIT

start_wm() {
  openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
  wm_pid=$!
  wait_for 30 "openbox manages the screen" xprop -root _NET_SUPPORTING_WM_CHECK
}

# Without --all, xdotool matches a window by its process or by its name.
korvid_window() { xdotool search --all --onlyvisible --pid "$korvid_pid" --name '^Workspace' 2>/dev/null | head -n1; }
has_window() { [ -n "$(korvid_window)" ]; }
window_name() { xdotool getwindowname "$1"; }

start_korvid() {
  HOME="$home" XDG_CONFIG_HOME="$cfg" QT_QPA_PLATFORM=xcb "$bin" 2>"$tmp/stderr" &
  korvid_pid=$!
  wait_for 60 "korvid shows a window" has_window
  win=$(korvid_window)
  xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
  xdotool windowfocus --sync "$win"
}

gone() { ! kill -0 "$korvid_pid" 2>/dev/null; }

# stop_korvid HOW: "quit" (Ctrl+Shift+Q) or a signal name; waits for a clean exit.
stop_korvid() {
  if [ "$1" = quit ]; then
    key ctrl+shift+q
  else
    kill -s "$1" "$korvid_pid"
  fi
  wait_for 60 "korvid exits after $1" gone
  local rc=0
  wait "$korvid_pid" || rc=$?
  [ "$rc" -eq 0 ] || fail "korvid exited with $rc after $1"
  korvid_pid=
}

key() { xdotool key --clearmodifiers "$@"; }
# type_line TEXT: types an ASCII command line into the focused pane and presses Return.
type_line() {
  xdotool type --delay 15 -- "$1"
  xdotool key Return
}

file_is() { [ -f "$1" ] && [ "$(cat "$1")" = "$2" ]; }
store_has() { [ -f "$store" ] && [ "$(jq -r "$1" "$store")" = "$2" ]; }

# What is painted, read from screenshots of the window (tests/e2e/probe.py).
probe() { python3 "$here/tests/e2e/probe.py" "$@"; }
capture() { import -window "${1:-$win}" -depth 8 "ppm:$tmp/win.ppm" 2>/dev/null; }
sidebar_w=240 # the sidebar's fixed width

# measure: the window's size (W, H) and the first row of its pane grid (gtop), found
# as the coloured strip on top of the first pane; the menu bar and the 40 px header
# are above it (mb: the menu bar's height).
measure() {
  local geo
  geo=$(xdotool getwindowgeometry --shell "$win")
  W=$(sed -n 's/^WIDTH=//p' <<<"$geo")
  H=$(sed -n 's/^HEIGHT=//p' <<<"$geo")
  wait_for 30 "the pane grid is painted" eval 'capture && gtop=$(probe grid-top "$tmp/win.ppm" $((W - 50)))'
  mb=$((gtop - 40))
}

# row_menu TOP ROWS: opens the "⋯" menu of the sidebar row whose top is TOP in the
# sidebar's list (the first row's top is 76, each row 34 lower, the active one
# followed by its panes) and waits until the menu shows ROWS entries in dark text
# (Rename, Choose folder…, Park or Launch, one per other window, New window);
# their centres are left in menu_rows.
row_menu() {
  local y=$((mb + $1 + 16))
  xdotool mousemove --window "$win" 120 "$y"
  xdotool mousemove --window "$win" 216 "$y" click 1
  menu_top=$((y + 16))
  menu_want=$2
  menu_bottom=$((menu_top + 240 + 28 * (menu_want - 4)))
  wait_for 30 "the workspace menu opens with $2 entries" eval \
    'capture && menu_rows=($(probe text-rows "$tmp/win.ppm" 2 254 $menu_top $menu_bottom)) && [ ${#menu_rows[@]} -eq $menu_want ] && [ ${menu_rows[0]} -lt $((menu_top + 30)) ]'
}
click_at() { xdotool mousemove --window "$win" "$1" "$2" click 1; }

# paint_corners N: in the focused pane, writes `stty size` to ~/.size-N and paints the
# marks tests/e2e/probe.py's grid-check reads: one cell past the last row and column,
# the first cell, column 21, row 11, the last cell and its neighbours on the left and above.
paint_corners() {
  rm -f "$home/.size-$1"
  xdotool type --delay 10 -- "clear; stty size > ~/.size-$1; read r c < ~/.size-$1; m() { printf '\e[%d;%dH\e[48;2;%sm \e[0m' \$1 \$2 \$3; }; m \$((r + 1)) \$((c + 1)) '255;0;255'; m 1 1 '255;255;0'; m 1 21 '255;128;0'; m 11 1 '128;0;255'; m \$r \$c '255;0;0'; m \$r \$((c - 1)) '0;255;0'; m \$((r - 1)) \$c '0;0;255'; printf '\e[3;1H'"
  xdotool key Return
  wait_for 30 "pane $1 tells its size" test -s "$home/.size-$1"
}
# grid_fits N X0 X1: the marks of pane N, painted between X0 and X1, show a grid of the
# size `stty size` gave that fills the pane's body to less than one cell.
grid_fits() {
  local rows cols
  read -r rows cols <"$home/.size-$1"
  capture && probe grid-check "$tmp/win.ppm" "$2" "$gtop" "$3" "$H" "$rows" "$cols"
}
# check_sizes DIVIDER: both panes, side by side with the line at x = DIVIDER, report
# the size they are painted at.
check_sizes() {
  click_pane 1
  paint_corners 1
  click_pane 2
  paint_corners 2
  wait_for 30 "the left pane's stty size is the grid it is painted at ($(cat "$home/.size-1"))" grid_fits 1 "$sidebar_w" $(($1 - 3))
  wait_for 30 "the right pane's stty size is the grid it is painted at ($(cat "$home/.size-2"))" grid_fits 2 $(($1 + 3)) "$W"
}

# ---------------------------------------------------------------------------
# First start.
start_wm
shot desktop
start_korvid
wait_for 30 "the window is titled \"Workspace 1\"" eval '[[ "$(window_name "$win")" =~ ^Workspace\ 1(\ ·\ .+)?$ ]]'
[ "$(xdotool search --onlyvisible --pid "$korvid_pid" --name . | wc -l)" -eq 1 ] || fail "more than one window at first start"
type_line 'pwd > ~/.first-pwd'
wait_for 30 "the first pane's shell starts in HOME" file_is "$home/.first-pwd" "$home"
[ ! -e "$store" ] || fail "a store file was written before any change"
shot first-start

# A second pane: kept in the store after the debounce; what is typed reaches its shell.
key ctrl+shift+t
wait_for 30 "the store holds the second pane" store_has '.workspaces.workspaces[0].panes | length' 2
shot second-pane
dir_a="$home/a dir ü日本"
dir_b="$home/b ß — x"
mkdir -p "$dir_a" "$dir_b"
p1=$(jq -r '.workspaces.workspaces[0].panes[0].id' "$store")
p2=$(jq -r '.workspaces.workspaces[0].panes[1].id' "$store")
type_line 'echo "$TERM $COLORTERM $TERM_PROGRAM" > ~/.second-env'
wait_for 30 "the new shell has TERM, COLORTERM and TERM_PROGRAM" file_is "$home/.second-env" "xterm-256color truecolor korvid"
type_line 'cd ~/a\ dir*; pwd > ~/.second-pwd'
wait_for 30 "typed text reaches the second pane's shell" file_is "$home/.second-pwd" "$dir_a"
wait_for 30 "the store keeps the second pane's folder" store_has ".paneCwds[\"$p2\"]" "$dir_a"
[ "$(jq -r ".paneCwds[\"$p1\"] // \"$home\"" "$store")" = "$home" ] || fail "the first pane's folder changed too"
shot typed
# A title the shell sets joins the workspace's name in the window title.
type_line "printf '\\033]0;vim\\007'"
wait_for 30 "the window title follows the shell's title" eval '[ "$(window_name "$win")" = "Workspace 1 · vim" ]'
shot shell-title

# click_pane N: clicks into pane N (1: left, 2: right) of the two side by side.
click_pane() {
  local geo w h
  geo=$(xdotool getwindowgeometry --shell "$win")
  w=$(sed -n 's/^WIDTH=//p' <<<"$geo")
  h=$(sed -n 's/^HEIGHT=//p' <<<"$geo")
  local x=$((w * 4 / 10))
  [ "$1" = 2 ] && x=$((w * 8 / 10))
  xdotool mousemove --window "$win" "$x" $((h / 2)) click 1
}

click_pane 1
type_line 'cd ~/b*; pwd > ~/.first-pwd'
wait_for 30 "a click moves the keys to the first pane" file_is "$home/.first-pwd" "$dir_b"
wait_for 30 "the store keeps the first pane's folder" store_has ".paneCwds[\"$p1\"]" "$dir_b"
store_has ".paneCwds[\"$p2\"]" "$dir_a" || fail "the second pane's folder changed too"
shot folders

# The size each shell is told is the grid its pane is painted at; a divider dragged with
# the mouse changes both, and they match again.
measure
div=$((sidebar_w + (W - sidebar_w) / 2))
check_sizes "$div"
read -r rows1 cols1 <"$home/.size-1"
read -r rows2 cols2 <"$home/.size-2"
shot stty-size
to=$((div + 120))
xdotool mousemove --sync --window "$win" "$div" $((H / 2)) mousedown 1
for x in $((div + 10)) $((div + 40)) $((div + 80)) "$to"; do
  xdotool mousemove --sync --window "$win" "$x" $((H / 2))
done
xdotool mouseup 1
want_split=$(awk -v a=$((to - sidebar_w)) -v b=$((W - sidebar_w)) 'BEGIN { printf "%.3f", a / b }')
split_near() {
  [ -f "$store" ] && awk -v a="$(jq -r '.workspaces.workspaces[0].split' "$store")" -v b="$want_split" \
    'BEGIN { exit !(a != "null" && a - b < 0.01 && b - a < 0.01) }'
}
wait_for 30 "the dragged divider's share ($want_split) is stored" split_near
check_sizes "$to"
read -r rows1b cols1b <"$home/.size-1"
read -r rows2b cols2b <"$home/.size-2"
[ "$cols1b" -gt "$cols1" ] && [ "$cols2b" -lt "$cols2" ] && [ "$rows1b" -eq "$rows1" ] && [ "$rows2b" -eq "$rows2" ] ||
  fail "the sizes did not follow the drag: ${rows1}x$cols1, ${rows2}x$cols2 became $rows1b x $cols1b, $rows2b x $cols2b"
log "stty size: $rows1 x $cols1 | $rows2 x $cols2 before the drag, $rows1b x $cols1b | $rows2b x $cols2b after"
shot divider-dragged

panes_are() { store_has '[.workspaces.workspaces[0].panes[].id] | join(" ")' "$p1 $p2"; }

# A pane renamed, given a note and a colour through its editor, opened by a click on its title.
rose_swatch() { # the centre of the editor's "Rose" swatch, in sx and sy
  local b
  capture || return 1
  b=$(probe blobs "$tmp/win.ppm" 194 51 77 "$sidebar_w" "$gtop" $((sidebar_w + 420)) $((gtop + 400)) |
    awk '$3 - $1 >= 20 && $3 - $1 <= 26 && $4 - $2 >= 20 && $4 - $2 <= 26 { print int(($1 + $3) / 2), int(($2 + $4) / 2); exit }')
  [ -n "$b" ] && read -r sx sy <<<"$b"
}
click_at $((sidebar_w + 60)) $((gtop + 17))
wait_for 30 "a click on the pane's title opens its editor" rose_swatch
xdotool type --delay 15 -- "Build server"
xdotool key Tab
xdotool type --delay 15 -- "watch the logs"
wait_for 30 "the name typed in the editor is stored" store_has '.workspaces.workspaces[0].panes[0].name' "Build server"
wait_for 30 "the note typed in the editor is stored" store_has '.workspaces.workspaces[0].panes[0].note' "watch the logs"
click_at "$sx" "$sy"
wait_for 30 "the colour picked in the editor is stored" store_has '.workspaces.workspaces[0].panes[0].color' rose
shot pane-editor
click_at $((sidebar_w + 300)) $((H - 60))
wait_for 30 "a click outside closes the editor" eval '! rose_swatch'
shot pane-renamed

# A second workspace with two panes in the "Rows" layout, picked from the layout picker.
key ctrl+shift+n
wait_for 30 "Ctrl+Shift+N adds a second workspace" store_has '.workspaces.workspaces | length' 2
key ctrl+shift+t
wait_for 30 "the second workspace gets a second pane" store_has '.workspaces.workspaces[1].panes | length' 2
click_at $((W - 75)) $((mb + 20))
# The picker lists the layouts two by two under the button, the current one ("Auto",
# the first) outlined in the accent colour; "Rows" is the first of the second line.
wait_for 30 "the layout picker opens" eval \
  'capture && auto_top=$(probe first-coloured "$tmp/win.ppm" $((W - 262)) $((gtop - 8)) $((gtop + 200))) && [ "$auto_top" -gt $((gtop + 10)) ]'
shot layout-picker
click_at $((W - 262)) $((auto_top + 46 + 21))
wait_for 30 "the picked layout is stored" store_has '.workspaces.workspaces[1].layout' rows
shot second-layout
# Ctrl+Shift+W closes the active terminal; Ctrl+Shift+B hides the sidebar (the panes then
# reach the window's left edge) and shows it again.
key ctrl+shift+t
wait_for 30 "Ctrl+Shift+T adds a third pane" store_has '.workspaces.workspaces[1].panes | length' 3
key ctrl+shift+w
wait_for 30 "Ctrl+Shift+W closes the active pane" store_has '.workspaces.workspaces[1].panes | length' 2
strip_at_left() { capture && probe first-coloured "$tmp/win.ppm" 120 $((gtop - 3)) $((gtop + 5)); }
key ctrl+shift+b
wait_for 30 "Ctrl+Shift+B hides the sidebar" strip_at_left
shot sidebar-hidden
key ctrl+shift+b
wait_for 30 "Ctrl+Shift+B shows the sidebar again" eval '! strip_at_left'

# A third workspace, its shell in a folder of its own, parked through its row's menu.
parked_dir="$home/parked ü"
mkdir -p "$parked_dir"
key ctrl+shift+n
wait_for 30 "Ctrl+Shift+N adds a third workspace" store_has '.workspaces.workspaces | length' 3
p3=$(jq -r '.workspaces.workspaces[2].panes[0].id' "$store")
type_line 'cd ~/parked*; pwd > ~/.parked-pwd'
wait_for 30 "the third workspace's shell is in its folder" file_is "$home/.parked-pwd" "$parked_dir"
wait_for 30 "the store keeps that folder" store_has ".paneCwds[\"$p3\"]" "$parked_dir"
# shells_in DIR: how many processes (korvid's shells: nothing else goes there) have DIR
# as their working folder.
shells_in() {
  local n=0 p
  for p in $(ps -e -o pid=); do
    [ "$(readlink "/proc/$p/cwd" 2>/dev/null)" = "$1" ] && n=$((n + 1))
  done
  echo "$n"
}
[ "$(shells_in "$parked_dir")" -eq 1 ] || fail "expected one shell in $parked_dir, found $(shells_in "$parked_dir")"
row_menu 144 4 # rows 76, 110 and 144: the third is the active one
click_at 60 "${menu_rows[2]}"
wait_for 30 "\"Park\" in the row's menu parks the workspace" store_has '.workspaces.workspaces[2].parked' true
wait_for 30 "no shell runs in the parked workspace's folder" eval '[ "$(shells_in "$parked_dir")" -eq 0 ]'
shot parked
click_at 100 $((mb + 76 + 16))
ws1=$(jq -r '.workspaces.workspaces[0].id' "$store")
wait_for 30 "a click on its row shows the first workspace again" store_has '.workspaces.activeByWindow.main' "$ws1"

# What must come back: workspaces, windows, parking, layouts, splits, pane names, notes, colours.
kept() { jq -c '[.workspaces.workspaces[] | {name, windowId, parked, layout, split, panes: [.panes[] | {id, name, note, color}]}]' "$store"; }
before=$(kept)
# check_kept: the store still holds all of it, and the parked workspace has no shell.
check_kept() {
  [ "$(kept)" = "$before" ] || fail "the store changed: $before became $(kept)"
  [ "$(shells_in "$parked_dir")" -eq 0 ] || fail "a shell runs in the parked workspace's folder"
}

# check_restored: the same panes came back, each shell in its own folder (asked with pwd).
check_restored() {
  wait_for 30 "the window is titled \"Workspace 1\"" eval '[[ "$(window_name "$win")" =~ ^Workspace\ 1(\ ·\ .+)?$ ]]'
  panes_are || fail "the panes differ after the restart: $(jq -c '.workspaces.workspaces[0].panes' "$store")"
  rm -f "$home/.pwd-1" "$home/.pwd-2"
  click_pane 1
  type_line 'pwd > ~/.pwd-1'
  wait_for 30 "the first pane's shell is back in its folder" file_is "$home/.pwd-1" "$dir_b"
  click_pane 2
  type_line 'pwd > ~/.pwd-2'
  wait_for 30 "the second pane's shell is back in its folder" file_is "$home/.pwd-2" "$dir_a"
}

# Quit, start again.
stop_korvid quit
panes_are || fail "the store lost a pane at quit"
[ -z "$(ls "$state" | grep -v '^korvid-native.json$')" ] || fail "files left beside the store: $(ls "$state")"
check_kept
start_korvid
check_restored
check_kept
# The dragged divider came back where it was left: the panes are painted at the same places.
measure
check_sizes "$to"
shot restored-after-quit

# SIGTERM instead of Quit, start again.
stop_korvid TERM
panes_are || fail "the store lost a pane at SIGTERM"
check_kept
start_korvid
check_restored
check_kept
shot restored-after-sigterm
stop_korvid quit

# A pane whose folder was deleted meanwhile starts in HOME; `exit` closes a pane.
rm -rf "$dir_b"
start_korvid
panes_are || fail "a pane went missing with its folder"
rm -f "$home/.pwd-1"
click_pane 1
type_line 'pwd > ~/.pwd-1'
wait_for 30 "the pane whose folder is gone starts in HOME" file_is "$home/.pwd-1" "$home"
shot deleted-folder
click_pane 2
type_line 'exit'
wait_for 30 "exit closes the pane" store_has '[.workspaces.workspaces[0].panes[].id] | join(" ")' "$p1"
shot pane-exited
stop_korvid quit

# A damaged store is moved aside with one line on standard error; korvid starts with defaults.
printf '{"workspaces": {"workspaces": [' >"$store"
start_korvid
wait_for 30 "the damaged store is moved aside" test -f "$state/korvid-native.json.broken"
[ "$(cat "$state/korvid-native.json.broken")" = '{"workspaces": {"workspaces": [' ] || fail "the moved-aside store changed"
lines=$(grep -c 'could not read the store' "$tmp/stderr" || true)
[ "$lines" -eq 1 ] || fail "expected one stderr line about the damaged store, got $lines"
type_line 'pwd > ~/.after-damage'
wait_for 30 "the default pane's shell starts in HOME" file_is "$home/.after-damage" "$home"
shot damaged-store
stop_korvid quit
[ "$(cat "$state/korvid-native.json.broken")" = '{"workspaces": {"workspaces": [' ] || fail "the moved-aside store was overwritten"
store_has '.workspaces.workspaces | length' 1 || fail "no fresh store written after the damaged one"

# Two windows: Ctrl+Alt+N opens a second one; both come back after Quit, at their rectangles.
window_count() { xdotool search --all --onlyvisible --pid "$korvid_pid" --name '^Workspace' 2>/dev/null | wc -l; }
start_korvid
key ctrl+alt+n
wait_for 30 "Ctrl+Alt+N opens a second window" eval '[ "$(window_count)" -eq 2 ]'
wait_for 30 "the store holds the second window's workspace" store_has '[.workspaces.workspaces[].windowId] | sort | join(" ")' "main w2"
shot two-windows
stop_korvid quit
bounds=$(jq -c '.windowBounds' "$store")
[ "$(jq -r '.windowBounds | keys | join(" ")' "$store")" = "main w2" ] || fail "window rectangles not stored: $bounds"
start_korvid
wait_for 60 "both windows come back" eval '[ "$(window_count)" -eq 2 ]'
shot two-windows-restored
stop_korvid quit
[ "$(jq -c '.windowBounds' "$store")" = "$bounds" ] || fail "the windows moved: $bounds became $(jq -c '.windowBounds' "$store")"


# "New window" in a row's menu shows that workspace in a second window. With every
# workspace moved there, closing the emptied first window leaves korvid running in the
# second; closing that one, the last, quits korvid with the store written and no shell left.
windows_named() { xdotool search --all --onlyvisible --pid "$korvid_pid" --name "$1" 2>/dev/null; }
# close_window ID: the window manager's close (Alt+F4 in openbox) on that window.
close_window() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  xdotool key --clearmodifiers alt+F4
}
rm -f "$store"
start_korvid
measure
key ctrl+shift+n
wait_for 30 "Ctrl+Shift+N adds a second workspace" store_has '.workspaces.workspaces | length' 2
row_menu 110 4 # rows 76 and 110, the second one active: Rename, Choose folder…, Park, New window
click_at 60 "${menu_rows[3]}"
wait_for 30 "\"New window\" shows the workspace in a second window" eval '[ -n "$(windows_named "^Workspace 2")" ]'
w2win=$(windows_named "^Workspace 2")
wait_for 30 "the store has the workspace in the second window" store_has '[.workspaces.workspaces[].windowId] | join(" ")' "main w2"
wait_for 30 "the first window shows the first workspace" eval '[[ "$(window_name "$win")" =~ ^Workspace\ 1(\ ·\ .+)?$ ]]'
shot new-window
xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
row_menu 76 5 # Rename, Choose folder…, Park, Window 2, New window
click_at 60 "${menu_rows[3]}"
wait_for 30 "\"Window 2\" moves the first workspace there" store_has '[.workspaces.workspaces[].windowId] | join(" ")' "w2 w2"
wait_for 30 "the emptied window shows no workspace" eval '[ "$(window_name "$win")" = korvid ]'
shot all-in-second-window
close_window "$win"
wait_for 30 "the emptied window closes" eval '! xdotool getwindowname "$win"'
# korvid still answers: a new terminal in the second window (keys come after the close).
xdotool windowactivate --sync "$w2win" >/dev/null 2>&1 || true
xdotool windowfocus --sync "$w2win"
key ctrl+shift+t
wait_for 30 "korvid keeps running with the second window" store_has '[.workspaces.workspaces[].panes | length] | add' 3
[ "$(windows_named "^Workspace")" = "$w2win" ] || fail "windows after the first one closed: $(windows_named .)"
store_has '[.workspaces.workspaces[].windowId] | join(" ")' "w2 w2" || fail "closing the empty window moved workspaces: $(kept)"
shot first-window-closed
close_window "$w2win"
wait_for 60 "closing the last window quits korvid" gone
rc=0
wait "$korvid_pid" || rc=$?
[ "$rc" -eq 0 ] || fail "korvid exited with $rc after its last window closed"
korvid_pid=
{ store_has '[.workspaces.workspaces[].windowId] | join(" ")' "w2 w2" &&
  store_has '[.workspaces.workspaces[].panes | length] | add' 3; } ||
  fail "the store at the last window's close: $(kept)"
[ "$(shells_in "$home")" -eq 0 ] || fail "a shell outlived korvid"
shot last-window-closed

# ---------------------------------------------------------------------------
# Typed text and the keyboard focus, as a person meets them (begin): a rename read back
# from its row, a shell typed in the settings page and kept when the back control is
# pressed, keys that reach a shell without a click after the settings page, after a click
# on empty sidebar space and in a window Ctrl+Alt+N opened.
rm -f "$store"
start_korvid
measure
# row_name_painted: the first row shows its name (dark text left of its pane count).
row_name_painted() { capture && [ -n "$(probe text-rows "$tmp/win.ppm" 14 150 $((mb + 80)) $((mb + 104)))" ]; }
xdotool mousemove --window "$win" 60 $((mb + 76 + 16)) click --repeat 2 --delay 80 1
sleep 0.5
xdotool type --delay 15 -- "Renamed"
xdotool key Return
wait_for 30 "the rename is stored" store_has '.workspaces.workspaces[0].name' Renamed
wait_for 30 "the window title has the new name" eval '[[ "$(window_name "$win")" =~ ^Renamed ]]'
wait_for 30 "the renamed row shows its name" row_name_painted
shot renamed-row
# The settings page (the footer's gear), its Terminal section, the shell field; then the
# back control without Enter.
click_at 219 $((H - 18))
sleep 1.5
click_at 291 $((mb + 138))
sleep 1.5
shot settings-terminal
click_at $((W - 225)) $((mb + 565))
xdotool type --delay 15 -- "/bin/bash"
click_at 300 $((mb + 67))
wait_for 30 "the shell typed in the settings page is stored at the back control" store_has '.settings.terminal.shell' /bin/bash
shot settings-left
type_line 'pwd > ~/.after-settings'
wait_for 30 "after the settings page the keys reach the shell without a click" file_is "$home/.after-settings" "$home"
# A click on empty sidebar space, below the rows: the keys stay with the shell.
click_at 120 $((H - 260))
type_line 'pwd > ~/.after-sidebar-click'
wait_for 30 "after a click on empty sidebar space the keys reach the shell" file_is "$home/.after-sidebar-click" "$home"
# Ctrl+Alt+N, then typing without a click: it runs in the new window's shell.
key ctrl+alt+n
wait_for 30 "Ctrl+Alt+N opens a second window" eval '[ "$(xdotool search --onlyvisible --pid "$korvid_pid" --name . | wc -l)" -eq 2 ]'
wait_for 30 "the store holds the new window's pane" eval '[ -n "$(jq -r ".workspaces.workspaces[] | select(.windowId == \"w2\") | .panes[0].id // empty" "$store")" ]'
new_pane=$(jq -r '.workspaces.workspaces[] | select(.windowId == "w2") | .panes[0].id' "$store")
sleep 1
type_line 'cd /tmp'
wait_for 30 "what is typed after Ctrl+Alt+N runs in the new window's shell" store_has ".paneCwds[\"$new_pane\"]" /tmp
shot typed-in-new-window
stop_korvid quit
# Typed text and the keyboard focus (end).

# ---------------------------------------------------------------------------
# Shells that end at once: a profile that exits keeps the user's panes.
# The `shell` setting runs a script that fails the way `exec ssh host` does when the
# host is down (and counts its starts). Both panes stay with their names and notes, each
# showing how its shell ended; nothing restarts by itself. A fast double Enter while the
# profile still fails starts the shell again, which fails again: the pane stays. Once the
# profile is mended, Enter starts a new shell and a command typed with no delay after it
# reaches that shell whole.
failing="$tmp/failing-shell"
printf '#!/bin/sh\necho started >>"$HOME/.held-starts"\necho "ssh: connect to host build port 22: No route to host"\nexit 1\n' >"$failing"
chmod +x "$failing"
rm -f "$home/.held-starts"
held_starts() { [ -f "$home/.held-starts" ] && wc -l <"$home/.held-starts" || echo 0; }
jq -n --arg shell "$failing" '{settings: {terminal: {shell: $shell}},
  workspaces: {workspaces: [{id: "wheld", name: "Workspace held", windowId: "main", parked: false,
    folder: "", layout: "auto", panes: [{id: "h1", name: "Build server", note: "watch the logs", color: "rose"},
    {id: "h2", name: "Deploy", note: "prod", color: "green"}], activePaneId: "h1"}],
    activeByWindow: {main: "wheld"}}}' >"$store"
held_panes() { jq -c '[.workspaces.workspaces[] | {name, panes: [.panes[] | {id, name, note, color}]}]' "$store"; }
held_before=$(held_panes)
start_korvid
no_shells_left() { [ -z "$(ps -o pid= --ppid "$korvid_pid")" ]; }
wait_for 30 "the failing shells have ended" no_shells_left
sleep 2 # longer than the save delay: a closed pane would be gone from the store by now
kill -0 "$korvid_pid" || fail "korvid ended with its shells"
[ "$(held_panes)" = "$held_before" ] || fail "the panes changed after their shells ended: $(held_panes)"
no_shells_left || fail "a shell was started again by itself"
shot shells-ended-at-once
[ "$(held_starts)" -eq 2 ] || fail "expected one start per pane, saw $(held_starts)"
# Enter, and Enter again 30 ms later, on the held pane while its profile still fails.
xdotool key --delay 0 Return sleep 0.03 key --delay 0 Return
wait_for 30 "the double Enter starts the held shell again" eval '[ "$(held_starts)" -ge 3 ]'
wait_for 30 "the restarted shell has ended again" no_shells_left
sleep 2 # longer than the save delay
kill -0 "$korvid_pid" || fail "korvid ended after the double Enter"
[ "$(held_panes)" = "$held_before" ] || fail "the double Enter lost a pane: $(held_panes)"
log "a double Enter 30 ms apart: $(($(held_starts) - 2)) restart(s)"
shot held-pane-double-enter
printf '#!/bin/sh\nexec /bin/sh "$@"\n' >"$failing"
rm -f "$home/.held-whole"
# The new shell's terminal takes the held one's place and the keys at once: a command
# typed with no delay after the Enter runs whole.
xdotool key --delay 0 Return type --delay 0 -- 'echo whole > ~/.held-whole'
xdotool key --delay 0 Return
wait_for 30 "the keys typed right after Enter reach the new shell" file_is "$home/.held-whole" whole
[ "$(ps -o pid= --ppid "$korvid_pid" | wc -l)" -eq 1 ] || fail "Enter started more than the one pane's shell"
# The same in the other held pane, clicked first, while korvid is busy (stopped): every
# key is waiting when it looks again, the Enter first.
click_pane 2
sleep 0.5
rm -f "$home/.held-whole-2"
kill -STOP "$korvid_pid"
xdotool key --delay 0 Return type --delay 0 -- 'echo whole > ~/.held-whole-2'
xdotool key --delay 0 Return
kill -CONT "$korvid_pid"
wait_for 30 "the keys typed right after Enter reach the other pane's new shell" file_is "$home/.held-whole-2" whole
[ "$(ps -o pid= --ppid "$korvid_pid" | wc -l)" -eq 2 ] || fail "expected the two panes' shells"
shot held-pane-restarted
stop_korvid quit
[ "$(held_panes)" = "$held_before" ] || fail "the store lost the held panes: $(held_panes)"
# ---------------------------------------------------------------------------

# ---------------------------------------------------------------------------
# A shell that cannot start: the Shell setting, typed in the settings page, names a
# program that is not there. Ctrl+Shift+T adds a pane that keeps its header and the keys
# and says why; what is typed right after the shortcut reaches no other pane. Enter
# starts it once the program is there, and keys sent with no delay after that Enter
# reach the new shell. After a restart every pane says why; a new Shell setting starts
# them all.
missing=korvid-e2e-shel
fail_bin="$tmp/bin" # in front of PATH: where the missing program gets installed
mkdir -p "$fail_bin"
path_before=$PATH
export PATH="$fail_bin:$PATH"
mkdir -p "$state"
jq -n '{workspaces: {workspaces: [{id: "wfail", name: "Workspace failing", windowId: "main", parked: false,
    folder: "", layout: "auto", panes: [{id: "g1", name: "Editor", note: "", color: "blue"}], activePaneId: "g1"}],
    activeByWindow: {main: "wfail"}}}' >"$store"
start_korvid
measure
type_line 'echo first > ~/.failed-first'
wait_for 30 "the first pane's shell runs" file_is "$home/.failed-first" first
# What the window shows, read from a screenshot: the pane grid (a pane's coloured strip),
# the settings page (no pane grid, its back control's text), its Terminal section (the
# Shell field's label).
grid_shown() { capture && probe grid-top "$tmp/win.ppm" $((W - 50)); }
settings_shown() {
  ! grid_shown && [ -n "$(probe text-rows "$tmp/win.ppm" 250 420 $((mb + 60)) $((mb + 75)))" ]
}
shell_field_shown() { capture && [ -n "$(probe text-rows "$tmp/win.ppm" 480 540 $((mb + 543)) $((mb + 560)))" ]; }
# open_settings / close_settings: the footer's gear, the back control; each waits until
# the page it leads to is laid out.
open_settings() {
  click_at 219 $((H - 18))
  wait_for 30 "the settings page is laid out" settings_shown
}
close_settings() {
  click_at 300 $((mb + 67))
  wait_for 30 "the pane grid is shown again" grid_shown
}
# set_shell_setting TEXT: the settings page, its Terminal section, the Shell field
# emptied and TEXT typed, Enter, then the back control.
set_shell_setting() {
  open_settings
  click_at 291 $((mb + 138))
  wait_for 30 "the Terminal section shows the Shell field" shell_field_shown
  click_at $((W - 225)) $((mb + 565))
  key ctrl+a BackSpace
  [ -z "$1" ] || xdotool type --delay 15 -- "$1"
  xdotool key Return
  wait_for 30 "the Shell setting \"$1\" is stored" store_has '.settings.terminal.shell' "$1"
  shot "shell-setting-${1:-empty}"
  close_settings
}
set_shell_setting "$missing"
# notice_in X0 X1: the body of the pane painted between X0 and X1 shows text.
notice_in() { capture && [ -n "$(probe text-rows "$tmp/win.ppm" "$1" "$2" $((gtop + 34)) $((gtop + 140)) 200)" ]; }
half=$((sidebar_w + (W - sidebar_w) / 2))
rm -f "$home/.failed-leaked"
xdotool key --clearmodifiers ctrl+shift+t type --delay 1 -- "echo leaked > ~/.failed-leaked"
xdotool key Return
wait_for 30 "Ctrl+Shift+T adds a pane to the store" store_has '.workspaces.workspaces[0].panes | length' 2
g2=$(jq -r '.workspaces.workspaces[0].panes[1].id' "$store")
wait_for 30 "the new pane says why it has no shell" notice_in $((half + 4)) $((W - 4))
grep -q "^could not start a shell for $g2: could not start $missing" "$tmp/stderr" ||
  fail "no line on standard error for the pane without a shell"
shot failed-shell-new-pane
ln -s /bin/sh "$fail_bin/$missing"
rm -f "$home/.failed-fixed"
xdotool key Return type --delay 1 -- "echo fixed > ~/.failed-fixed"
xdotool key Return
wait_for 30 "Enter starts the shell and the keys right after it reach it" file_is "$home/.failed-fixed" fixed
[ "$(ps -o pid= --ppid "$korvid_pid" | wc -l)" -eq 2 ] || fail "expected two shells after Enter"
[ ! -e "$home/.failed-leaked" ] || fail "keys typed into the pane without a shell ran in the other pane"
shot failed-shell-started
store_has '[.workspaces.workspaces[0].panes[].id] | join(" ")' "g1 $g2" || fail "the panes changed: $(jq -c .workspaces "$store")"
stop_korvid quit
# Started again with the program gone: both panes say why, no blank box.
rm "$fail_bin/$missing"
start_korvid
measure
wait_for 30 "the first pane says why after a restart" notice_in $((sidebar_w + 4)) $((half - 4))
wait_for 30 "the second pane says why after a restart" notice_in $((half + 4)) $((W - 4))
[ -z "$(ps -o pid= --ppid "$korvid_pid")" ] || fail "a shell runs though the Shell setting names no program"
shot failed-shell-restarted
set_shell_setting ""
wait_for 30 "a new Shell setting starts both panes" eval '[ "$(ps -o pid= --ppid "$korvid_pid" | wc -l)" -eq 2 ]'
type_line 'echo back > ~/.failed-back'
wait_for 30 "the active pane's new shell takes the keys" file_is "$home/.failed-back" back
click_pane 1
type_line 'echo one > ~/.failed-one'
wait_for 30 "the other pane's new shell runs too" file_is "$home/.failed-one" one
shot failed-shell-mended
stop_korvid quit
store_has '[.workspaces.workspaces[0].panes[].id] | join(" ")' "g1 $g2" || fail "the store lost a pane"
export PATH=$path_before
# ---------------------------------------------------------------------------

# ---------------------------------------------------------------------------
# A low limit of open files: 40 live panes under `ulimit -n 128`. korvid keeps running
# past the first seconds (where it used to abort), the panes that do not fit say why
# with one line each, and the store keeps every pane. With a soft limit below the
# hard one, korvid raises its own and its shells get the one it was started with.
jq -n '{workspaces: {workspaces: [{id: "wfd", name: "Workspace many", windowId: "main", parked: false,
    folder: "", layout: "auto", panes: [range(40) | {id: "fd\(.)", name: "Pane \(.)", note: "note \(.)", color: "rose"}],
    activePaneId: "fd0"}], activeByWindow: {main: "wfd"}}}' >"$store"
many_before=$(held_panes)
# start_limited LIMIT-OPTION VALUE: korvid started under `ulimit LIMIT-OPTION VALUE`.
start_limited() {
  (ulimit "$1" "$2" && HOME="$home" XDG_CONFIG_HOME="$cfg" QT_QPA_PLATFORM=xcb exec "$bin") 2>"$tmp/stderr" &
  korvid_pid=$!
  wait_for 60 "korvid shows a window" has_window
  win=$(korvid_window)
  xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
  xdotool windowfocus --sync "$win"
}
start_limited -n 128
sleep 15
kill -0 "$korvid_pid" || fail "korvid did not survive 15 s with 40 panes under ulimit -n 128"
shells=$(ps -o pid= --ppid "$korvid_pid" | wc -l)
refused=$(grep -c '^could not start a shell for fd[0-9]*: too few file descriptors are left' "$tmp/stderr" || true)
[ "$shells" -gt 0 ] && [ "$shells" -lt 40 ] || fail "$shells of 40 shells started under ulimit -n 128"
[ "$refused" -eq $((40 - shells)) ] || fail "$refused refusal lines for $((40 - shells)) panes without a shell"
[ "$(grep -c 'could not start a shell' "$tmp/stderr")" -eq "$refused" ] || fail "more than one line per refused pane"
fds=$(ls "/proc/$korvid_pid/fd" | wc -l)
log "ulimit -n 128: $shells of 40 shells started, $refused refused, $fds descriptors open"
type_line 'ulimit -Sn > ~/.fd-limit'
wait_for 30 "the first pane's shell has the limit korvid was started with" file_is "$home/.fd-limit" 128
shot low-descriptor-limit
stop_korvid quit
[ "$(held_panes)" = "$many_before" ] || fail "the store changed under ulimit -n 128: $(held_panes)"

if [ "$(ulimit -Hn)" = unlimited ] || [ "$(ulimit -Hn)" -gt 256 ]; then
  start_limited -Sn 256
  hard=$(awk '/^Max open files/ { print $5 }' "/proc/$korvid_pid/limits")
  soft=$(awk '/^Max open files/ { print $4 }' "/proc/$korvid_pid/limits")
  [ "$soft" = "$hard" ] || fail "korvid's own soft limit $soft is not its hard limit $hard"
  [ "$(ps -o pid= --ppid "$korvid_pid" | wc -l)" -eq 40 ] || fail "not every pane got its shell with the raised limit"
  rm -f "$home/.fd-limit"
  type_line 'ulimit -Sn > ~/.fd-limit'
  wait_for 30 "a shell gets the soft limit korvid was started with" file_is "$home/.fd-limit" 256
  stop_korvid quit
fi
# ---------------------------------------------------------------------------

# ---------------------------------------------------------------------------
# A long parked list as a person meets it: 3,000 parked workspaces, the list opened with
# a click on its toggle, the wheel turned over it to its end, and a row there renamed
# with a double click. Only the rows near the view exist; the ones the wheel brings in
# show their own workspaces.
jq -n '{workspaces: {workspaces: ([{id: "wopen", name: "Workspace open", windowId: "main", parked: false,
    folder: "", layout: "auto", panes: [{id: "o1", name: "", note: "", color: null}], activePaneId: "o1"}] +
    [range(3000) | {id: "pk\(.)", name: "Parked \(.)", windowId: "main", parked: true, folder: "", layout: "auto",
    panes: [{id: "pk\(.)-1", name: "", note: "", color: null}], activePaneId: "pk\(.)-1"}]),
    activeByWindow: {main: "wopen"}}}' >"$store"
start_korvid
measure
# The toggle sits below the open workspace's row and its one pane.
click_at 60 $((mb + 173))
sleep 1
xdotool mousemove --window "$win" 60 $((mb + 300))
xdotool click --repeat 1800 --delay 2 5
sleep 1
shot parked-list-end
xdotool click --repeat 2 --delay 80 1
sleep 0.5
xdotool type --delay 15 -- "Far down"
xdotool key Return
wait_for 30 "a row near the end of the long list is renamed" store_has \
  '[.workspaces.workspaces[] | select(.name == "Far down") | .id | ltrimstr("pk") | tonumber >= 2950] | .[0]' true
shot parked-list-renamed
stop_korvid quit
store_has '.workspaces.workspaces | length' 3001 || fail "the store lost workspaces of the long list"
# ---------------------------------------------------------------------------

# ---------------------------------------------------------------------------
# Keys as xterm sends them, at a bash prompt: Ctrl+Alt+D is Meta+Ctrl+D (ESC, then ^D), so
# the shell stays and so does its pane; Ctrl+/ is US (readline's undo). A raw-mode reader
# then shows the exact bytes the shell's terminal gets for the two keys.
mkdir -p "$(dirname "$store")"
jq -n '{workspaces: {workspaces: [{id: "wkeys", name: "Workspace keys", windowId: "main", parked: false,
    folder: "", layout: "auto", panes: [{id: "keys1", name: "", note: "", color: null}],
    activePaneId: "keys1"}], activeByWindow: {main: "wkeys"}}}' >"$store"
rm -f "$home"/.keys-*
start_korvid
measure
type_line 'exec bash --norc --noprofile'
type_line 'echo $$ > ~/.keys-pid1'
wait_for 30 "bash tells its pid" test -s "$home/.keys-pid1"
key ctrl+alt+d
key ctrl+slash
type_line 'echo $$ > ~/.keys-pid2'
wait_for 30 "the same bash still answers after Ctrl+Alt+D and Ctrl+/" eval \
  '[ -s "$home/.keys-pid2" ] && [ "$(cat "$home/.keys-pid1")" = "$(cat "$home/.keys-pid2")" ]'
store_has '.workspaces.workspaces[0].panes | length' 1 || fail "the pane went after Ctrl+Alt+D"
type_line 'stty raw -echo; touch ~/.keys-ready; head -c 3 > ~/.keys-bytes; stty sane'
wait_for 30 "the raw-mode reader is ready" test -e "$home/.keys-ready"
key ctrl+alt+d
key ctrl+slash
wait_for 30 "the reader got three bytes" eval '[ "$(stat -c %s "$home/.keys-bytes" 2>/dev/null)" = 3 ]'
got=$(od -An -tx1 "$home/.keys-bytes" | tr -d ' \n')
[ "$got" = 1b041f ] || fail "Ctrl+Alt+D and Ctrl+/ reached the shell as $got, not 1b 04 1f"
shot keys-as-xterm
stop_korvid quit
# ---------------------------------------------------------------------------

# ---------------------------------------------------------------------------
# A program that asked for the mouse (button-event tracking, SGR form): a
# raw-mode reader writes every byte it reads to a file. A drag in its pane reaches it as
# a press, motion with the button held and a release; one wheel notch is one report; the
# middle button is reported.
mkdir -p "$state"
jq -n '{workspaces: {workspaces: [{id: "wmouse", name: "Workspace mouse", windowId: "main", parked: false,
    folder: "", layout: "auto", panes: [{id: "m1", name: "", note: "", color: null}], activePaneId: "m1"}],
    activeByWindow: {main: "wmouse"}}}' >"$store"
cat >"$home/mouse-reader.py" <<'PY'
import os, sys, termios, tty
fd = sys.stdin.fileno()
saved = termios.tcgetattr(fd)
tty.setraw(fd)
os.write(1, b"\x1b[?1002h\x1b[?1006hreading\r\n")
with open(os.path.expanduser("~/.mouse-read"), "wb", buffering=0) as out:
    try:
        while True:
            data = os.read(fd, 1024)
            out.write(data)
            if b"q" in data:
                break
    finally:
        os.write(1, b"\x1b[?1006l\x1b[?1002l")
        termios.tcsetattr(fd, termios.TCSADRAIN, saved)
PY
# mouse_read PATTERN: how many of the reports the reader got (split at ESC) match PATTERN.
mouse_read() {
  if [ -f "$home/.mouse-read" ]; then tr '\033' '\n' <"$home/.mouse-read" | grep -c -- "$1" || true; else echo 0; fi
}
start_korvid
measure
type_line 'python3 ~/mouse-reader.py'
wait_for 30 "the reader has asked for the mouse" test -f "$home/.mouse-read"
mx=$((sidebar_w + 120))
my=$(((gtop + H) / 2))
xdotool mousemove --window "$win" "$mx" "$my" mousedown 1
wait_for 30 "the reader gets the press" eval '[ "$(mouse_read "^\[<0;.*M$")" -ge 1 ]'
xdotool mousemove --window "$win" $((mx + 60)) "$my"
xdotool mousemove --window "$win" $((mx + 120)) $((my + 40)) mouseup 1
wait_for 30 "the reader gets motion with the button held and the release" \
  eval '[ "$(mouse_read "^\[<32;.*M$")" -ge 2 ] && [ "$(mouse_read "^\[<0;.*m$")" -eq 1 ]'
xdotool click 4
xdotool click 2
wait_for 30 "the reader gets the middle button" eval '[ "$(mouse_read "^\[<1;.*m$")" -eq 1 ]'
[ "$(mouse_read "^\[<64;.*M$")" -eq 1 ] || fail "one wheel notch gave $(mouse_read "^\[<64;.*M$") reports"
shot mouse-reports
key q
wait_for 30 "the reader ends" eval '[ "$(mouse_read q)" -ge 1 ]'
stop_korvid quit
# ---------------------------------------------------------------------------

# ---------------------------------------------------------------------------
# Saves that fail, as a user meets them: the disk that holds the store fills up (a small
# tmpfs where this run may mount one), else the store's folder is read-only (for a user
# other than root), else the store is a link into a folder that is gone. A change then
# brings the store notice under the header, which pushes the panes down and says why,
# and the store stays as it was; once saving works again, the next change is saved and
# the notice goes.
mkdir -p "$state"
jq -n '{workspaces: {workspaces: [{id: "wsv", name: "Workspace saved", windowId: "main", parked: false,
    folder: "", layout: "auto", panes: [{id: "sv1", name: "", note: "", color: "cyan"}], activePaneId: "sv1"}],
    activeByWindow: {main: "wsv"}}}' >"$store"
start_korvid
measure
gtop_saving=$gtop
stop_korvid quit
cp "$store" "$tmp/saved-store.json"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=256k tmpfs "$state" 2>/dev/null; then
  on_fail() { umount -l "$state" 2>/dev/null || true; }
  cp "$tmp/saved-store.json" "$store"
  head -c 1M /dev/zero >"$state/filler" 2>/dev/null || true
  save_reason="No space left on device"
  mend_saving() { rm -f "$state/filler"; }
elif [ "$(id -u)" -ne 0 ]; then
  chmod a-w "$state"
  save_reason="Permission denied"
  mend_saving() { chmod u+w "$state"; }
else
  rm -f "$store"
  ln -s "$tmp/gone/korvid-native.json" "$store"
  save_reason="No such file or directory"
  mend_saving() { mkdir -p "$tmp/gone"; }
fi
store_before=$(ls -l --time-style=full-iso "$store"; cat "$store" 2>/dev/null || true)
start_korvid
geo=$(xdotool getwindowgeometry --shell "$win")
W=$(sed -n 's/^WIDTH=//p' <<<"$geo")
# The first pane's coloured strip, below the header and the notice when there is one.
strip_top() { capture && probe first-coloured "$tmp/win.ppm" $((W - 50)) $((mb + 30)) $((mb + 400)); }
store_notice_shown() {
  local t
  t=$(strip_top) && [ "$t" -ge $((gtop_saving + 30)) ] &&
    [ -n "$(probe text-rows "$tmp/win.ppm" $((sidebar_w + 30)) $((W - 30)) $((mb + 41)) $((t - 2)))" ]
}
store_notice_gone() { local t; t=$(strip_top) && [ "$t" -le $((gtop_saving + 2)) ]; }
key ctrl+shift+t
wait_for 30 "a change whose save fails shows the store notice" store_notice_shown
grep -q "^could not save: .*: $save_reason\$" "$tmp/stderr" || fail "no line on standard error for the failed save"
shot store-notice-saves-fail
[ "$(ls -l --time-style=full-iso "$store"; cat "$store" 2>/dev/null || true)" = "$store_before" ] ||
  fail "the store changed while saves failed"
mend_saving
key ctrl+shift+t
wait_for 30 "the next change is saved once saving works again" store_has '.workspaces.workspaces[0].panes | length' 3
wait_for 30 "the store notice goes after a good save" store_notice_gone
shot store-notice-gone
stop_korvid quit
if [ "$save_reason" = "No space left on device" ]; then
  umount "$state"
  unset -f on_fail
elif [ "$save_reason" = "Permission denied" ]; then
  :
else
  rm -f "$store"
fi
# ---------------------------------------------------------------------------

# ---------------------------------------------------------------------------
# A long note pasted into a pane's editor: 40 lines, 3,000 characters, some of two and
# three bytes. The field takes what the store keeps (2000 characters), the store holds
# exactly what the field shows (copied back out of it with Ctrl+A, Ctrl+C), and the
# editor opened again shows the same. The clipboard is set and read with xclip, else
# with the clipboard peer of the test build; without either the note is typed.
clip_tool=
if command -v xclip >/dev/null 2>&1; then
  clip_tool=xclip
elif [ -x "$here/build/test/tests/text_input/text_input_clipboard_peer" ]; then
  clip_tool=peer
fi
clip_get() {
  if [ "$clip_tool" = xclip ]; then
    xclip -selection clipboard -o
  else
    "$here/build/test/tests/text_input/text_input_clipboard_peer" --get
  fi
}
python3 - "$tmp/pasted-note" "$tmp/kept-note" <<'PY'
import sys
lines = [f"{i:2d}. notes für heute — what was done, what is next, who to ask: step {i}" for i in range(1, 41)]
text = "\n".join(lines)
text += "x" * (3000 - len(text))
open(sys.argv[1], "w", encoding="utf-8").write(text)
open(sys.argv[2], "w", encoding="utf-8").write(text[:2000])
PY
# note_editor_open: the editor's "Rose" swatch is painted, wherever a tall note puts it.
note_editor_open() {
  capture && [ -n "$(probe blobs "$tmp/win.ppm" 194 51 77 "$sidebar_w" "$gtop" $((sidebar_w + 420)) $((H - 1)) |
    awk '$3 - $1 >= 20 && $3 - $1 <= 26 && $4 - $2 >= 20 && $4 - $2 <= 26 { print; exit }')" ]
}
note_is() { # note_is FILE: the stored note is exactly the file's text
  [ -f "$store" ] && cmp -s "$1" <(jq -j '.workspaces.workspaces[0].panes[0].note' "$store")
}
# field_is FILE: the note field's whole text, copied out of it, is exactly the file's text.
field_is() {
  key ctrl+a
  key ctrl+c
  sleep 0.2
  cmp -s "$1" <(clip_get)
}
mkdir -p "$state"
jq -n '{workspaces: {workspaces: [{id: "wnote", name: "Workspace notes", windowId: "main", parked: false, folder: "",
    layout: "auto", panes: [{id: "n1", name: "", note: "", color: null}], activePaneId: "n1"}],
    activeByWindow: {main: "wnote"}}}' >"$store"
start_korvid
measure
click_at $((sidebar_w + 60)) $((gtop + 17))
wait_for 30 "a click on the pane's title opens its editor for the note" note_editor_open
key Tab
if [ -n "$clip_tool" ]; then
  if [ "$clip_tool" = xclip ]; then
    xclip -selection clipboard -i <"$tmp/pasted-note"
  else
    "$here/build/test/tests/text_input/text_input_clipboard_peer" --set "$(cat "$tmp/pasted-note")" >"$tmp/peer.out" &
    wait_for 30 "the clipboard peer holds the note" grep -q ready "$tmp/peer.out"
  fi
  key ctrl+v
else
  log "no clipboard tool: the note is typed"
  xdotool type --delay 2 --file "$tmp/pasted-note"
fi
wait_for 60 "the pasted note is stored cut to 2000 characters" note_is "$tmp/kept-note"
shot note-pasted
if [ -n "$clip_tool" ]; then
  wait_for 30 "the note field holds what the store keeps" field_is "$tmp/kept-note"
  key Escape
  wait_for 30 "Escape closes the editor" eval '! note_editor_open'
  click_at $((sidebar_w + 60)) $((gtop + 17))
  wait_for 30 "the editor opens again" note_editor_open
  key Tab
  wait_for 30 "the note opened again is the whole stored note" field_is "$tmp/kept-note"
  shot note-reopened
fi
stop_korvid quit
note_is "$tmp/kept-note" || fail "the note changed on quitting"
# ---------------------------------------------------------------------------

# ---------------------------------------------------------------------------

# ---------------------------------------------------------------------------
# Settings in a half-screen window: korvid resized to 700 px wide through the window
# manager, the settings page opened from the footer's gear, its Terminal section chosen
# and turned to its end with the wheel. The "Command suggestions" switch, which ran off
# the right edge of a window this narrow, is found where it is painted (the one control
# in the accent colour) and turned off with a click; the store says so.
rm -f "$store"
start_korvid
measure
xdotool windowsize --sync "$win" 700 "$H"
wait_for 30 "the window manager gives korvid 700 px" eval \
  '[ "$(xdotool getwindowgeometry --shell "$win" | sed -n "s/^WIDTH=//p")" = 700 ]'
W=700
click_at 219 $((H - 18))
# The navigation shows its back control and seven sections.
wait_for 30 "the settings page is laid out" eval \
  'capture && [ "$(probe text-rows "$tmp/win.ppm" 256 376 $((mb + 40)) $((mb + 330)) 200 | wc -w)" -ge 8 ]'
click_at 291 $((mb + 138))
xdotool mousemove --window "$win" 560 $((mb + 300))
accent_switch() {
  capture && switch_box=($(probe blobs "$tmp/win.ppm" 29 86 177 $((sidebar_w + 148)) $((mb + 40)) "$W" "$H" |
    awk '($3 - $1) * ($4 - $2) >= 200 { print; exit }')) && [ ${#switch_box[@]} -eq 4 ]
}
# The wheel turns the section towards its end until the switch shows.
wait_for 30 "the Command suggestions switch is painted inside the 700 px window" eval \
  'xdotool click --repeat 5 --delay 20 5 && accent_switch' 
shot settings-700px
click_at $(((switch_box[0] + switch_box[2]) / 2)) $(((switch_box[1] + switch_box[3]) / 2))
wait_for 30 "the switch clicked in the 700 px window turns suggestions off in the store" \
  store_has '.settings.terminal.suggestions' false
wait_for 30 "the switch is painted off" eval '! accent_switch'
shot settings-700px-switched
stop_korvid quit
# ---------------------------------------------------------------------------

# ---------------------------------------------------------------------------
# How a shell ends decides whether its pane goes: only a clean exit the user asked for
# closes it. Typed as a fast typist does, with no delay: `ls` and Enter while the profile
# prints, sleeps a second and fails (the pane stays with its name, note and colour); the
# profile mended, a used shell killed with SIGKILL (the pane stays); `exit` right after a
# new pane's prompt (that pane closes). Then Settings opened and closed over a pane whose
# shell could not start: what is typed next reaches that pane, no other.
life="$tmp/life-profile"
printf '#!/bin/sh\necho started >>"$HOME/.life-starts"\necho "nvm: loading"\nsleep 1\nexit 1\n' >"$life"
chmod +x "$life"
rm -f "$home/.life-starts"
mkdir -p "$state"
jq -n --arg shell "$life" '{settings: {terminal: {shell: $shell}},
  workspaces: {workspaces: [{id: "wlife", name: "Workspace life", windowId: "main", parked: false,
    folder: "", layout: "auto", panes: [{id: "l1", name: "Build server", note: "watch the logs", color: "rose"}],
    activePaneId: "l1"}], activeByWindow: {main: "wlife"}}}' >"$store"
life_panes() { jq -c '[.workspaces.workspaces[] | {name, panes: [.panes[] | {id, name, note, color}]}]' "$store"; }
shells_running() { [ "$(ps -o pid= --ppid "$korvid_pid" | wc -l)" -eq "$1" ]; }
life_before=$(life_panes)
start_korvid
measure
half=$((sidebar_w + (W - sidebar_w) / 2))
wait_for 30 "the profile has printed its first line" file_is "$home/.life-starts" started
xdotool type --delay 0 -- ls
xdotool key --delay 0 Return
wait_for 30 "the profile that failed while the user typed has ended" shells_running 0
sleep 2 # longer than the save delay: a closed pane would be gone from the store by now
kill -0 "$korvid_pid" || fail "korvid ended with the failing profile"
[ "$(life_panes)" = "$life_before" ] || fail "a profile that failed while the user typed lost its pane: $(life_panes)"
shot life-profile-failed-while-typing
# The profile mended, Enter starts the shell; used, then killed as the out-of-memory killer would.
printf '#!/bin/sh\nexec /bin/sh "$@"\n' >"$life"
rm -f "$home/.life-used"
xdotool key --delay 0 Return type --delay 0 -- 'echo used > ~/.life-used'
xdotool key --delay 0 Return
wait_for 30 "the restarted shell runs what is typed" file_is "$home/.life-used" used
kill -KILL "$(ps -o pid= --ppid "$korvid_pid" | tr -d ' ')"
wait_for 30 "the killed shell has ended" shells_running 0
sleep 2 # longer than the save delay
kill -0 "$korvid_pid" || fail "korvid ended with the killed shell"
[ "$(life_panes)" = "$life_before" ] || fail "a used shell killed with SIGKILL lost its pane: $(life_panes)"
shot life-shell-killed
# Enter starts it again; a new pane, and `exit` typed as soon as its shell runs.
key Return
wait_for 30 "Enter starts the killed pane's shell again" shells_running 1
key ctrl+shift+t
wait_for 30 "Ctrl+Shift+T adds a pane" store_has '.workspaces.workspaces[0].panes | length' 2
wait_for 30 "the new pane's shell runs" shells_running 2
xdotool type --delay 0 -- exit
xdotool key --delay 0 Return
wait_for 30 "exit typed right after the new pane's prompt closes it" store_has '.workspaces.workspaces[0].panes | length' 1
[ "$(life_panes)" = "$life_before" ] || fail "the first pane changed: $(life_panes)"
shot life-exit-closes
# A pane whose shell cannot start, made active; Settings opened and closed over it.
set_shell_setting korvid-e2e-life-missing
key ctrl+shift+t
wait_for 30 "Ctrl+Shift+T adds the pane without a shell" store_has '.workspaces.workspaces[0].panes | length' 2
l2=$(jq -r '.workspaces.workspaces[0].panes[1].id' "$store")
wait_for 30 "the new pane says why it has no shell" notice_in $((half + 4)) $((W - 4))
open_settings
close_settings
rm -f "$home/.life-leaked" "$home/.life-mine"
xdotool type --delay 0 -- 'echo leaked > ~/.life-leaked'
xdotool key --delay 0 Return
set_shell_setting ""
wait_for 30 "a new Shell setting starts the pane without a shell" shells_running 2
type_line 'echo mine > ~/.life-mine'
wait_for 30 "the keys reach the pane the user made active" file_is "$home/.life-mine" mine
[ ! -e "$home/.life-leaked" ] || fail "keys typed after Settings over the pane without a shell ran in another pane"
wait_for 30 "the pane without a shell stays active" store_has '.workspaces.workspaces[0].activePaneId' "$l2"
shot life-keys-after-settings
stop_korvid quit
[ "$(life_panes | jq -c '.[0].panes[0]')" = "$(jq -c '.[0].panes[0]' <<<"$life_before")" ] ||
  fail "the store lost the first pane: $(life_panes)"
# ---------------------------------------------------------------------------

log "passed; screenshots in $out"
