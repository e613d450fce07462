# korvid points ZDOTDIR here so that zsh reads these files; each runs the user's own
# file of the same name with ZDOTDIR set the way the user had it, and the last one
# to run hands ZDOTDIR back for good.
typeset -g _korvid_zdotdir=${KORVID_ZDOTDIR_ORIG-}

# Switch to the user's ZDOTDIR (unset when they had none).
_korvid_user_dotdir() {
    if [[ -n $_korvid_zdotdir ]]; then export ZDOTDIR=$_korvid_zdotdir; else unset ZDOTDIR; fi
}
# Remember where the user's files said ZDOTDIR is, then switch back to ours.
_korvid_our_dotdir() {
    _korvid_zdotdir=${ZDOTDIR-}
    export ZDOTDIR=$KORVID_SHELL_DIR/zsh
}
# Leave no trace: the user's ZDOTDIR stays, the helpers go.
_korvid_done() {
    _korvid_user_dotdir
    unset _korvid_zdotdir KORVID_ZDOTDIR_ORIG
    unfunction _korvid_user_dotdir _korvid_our_dotdir _korvid_done
}

_korvid_user_dotdir
[[ -r ${ZDOTDIR:-$HOME}/.zshenv ]] && source "${ZDOTDIR:-$HOME}/.zshenv"
if [[ -o interactive ]]; then _korvid_our_dotdir; else _korvid_done; fi
