#!/bin/sh
# korvid-run.sh KORVID CMD_STR: runs korvid in a fresh configuration folder with
# a "shell" that runs CMD_STR. korvid takes no command, so the command comes in
# through SHELL: korvid starts it the way it starts a login shell.
set -eu
bin=$1
cmd=$2
dir=$(mktemp -d /tmp/korvid-startup.XXXXXX)
mkdir -p "$dir/cfg" "$dir/home"
cat > "$dir/shell" <<SHELL
#!/bin/sh
exec sh -c '$(printf '%s' "$cmd" | sed "s/'/'\\\\''/g")'
SHELL
chmod +x "$dir/shell"
XDG_CONFIG_HOME="$dir/cfg" HOME="$dir/home" SHELL="$dir/shell" exec "$bin"
