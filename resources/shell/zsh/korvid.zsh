# korvid's zsh integration: reports the working folder before every prompt and, when
# suggestions are on, shows the latest matching history entry after the cursor
# (right arrow at the end of the line takes it).

autoload -Uz add-zsh-hook

# OSC 7 with the folder percent-encoded byte by byte.
_korvid_report_cwd() {
    emulate -L zsh
    local LC_ALL=C
    local dir=$PWD encoded= c
    local -i i
    for (( i = 1; i <= ${#dir}; i++ )); do
        c=${dir[i]}
        if [[ $c == [A-Za-z0-9/._~-] ]]; then
            encoded+=$c
        else
            printf -v c '%%%02X' "'$c"
            encoded+=$c
        fi
    done
    printf '\e]7;file://%s%s\e\\' "$HOST" "$encoded"
}
add-zsh-hook precmd _korvid_report_cwd

if [[ $KORVID_SUGGESTIONS == 1 ]] && zmodload zsh/parameter 2>/dev/null; then
    # Suggestions need a history that outlives the session.
    if [[ -z $HISTFILE && -n $KORVID_STATE_DIR ]]; then
        HISTFILE=$KORVID_STATE_DIR/zsh_history
        (( SAVEHIST > 0 )) || SAVEHIST=10000
        (( HISTSIZE >= SAVEHIST )) || HISTSIZE=$SAVEHIST
    fi

    typeset -g _korvid_hint=

    _korvid_clear_suggestion() {
        POSTDISPLAY=
        [[ -n $_korvid_hint ]] && region_highlight=("${(@)region_highlight:#$_korvid_hint}")
        _korvid_hint=
    }

    _korvid_suggest() {
        emulate -L zsh
        _korvid_clear_suggestion
        (( CURSOR == ${#BUFFER} )) && [[ -n $BUFFER ]] || return 0
        local found=${history[(r)${(b)BUFFER}*]}
        [[ -n $found && $found != $BUFFER ]] || return 0
        POSTDISPLAY=${found#$BUFFER}
        _korvid_hint="${#BUFFER} $(( ${#BUFFER} + ${#POSTDISPLAY} )) fg=8"
        region_highlight+=("$_korvid_hint")
    }

    _korvid_forward_char() {
        if [[ -n $POSTDISPLAY ]] && (( CURSOR == ${#BUFFER} )); then
            BUFFER+=$POSTDISPLAY
            CURSOR=${#BUFFER}
            _korvid_clear_suggestion
        else
            zle .forward-char
        fi
    }

    _korvid_line_finish() { _korvid_clear_suggestion; zle -R }

    autoload -Uz add-zle-hook-widget
    zle -N _korvid_suggest
    zle -N _korvid_line_finish
    zle -N forward-char _korvid_forward_char
    add-zle-hook-widget line-pre-redraw _korvid_suggest
    add-zle-hook-widget line-finish _korvid_line_finish
fi
