_korvid_user_dotdir
[[ -r ${ZDOTDIR:-$HOME}/.zshrc ]] && source "${ZDOTDIR:-$HOME}/.zshrc"
_korvid_our_dotdir
[[ -r $KORVID_SHELL_DIR/zsh/korvid.zsh ]] && source "$KORVID_SHELL_DIR/zsh/korvid.zsh"
# A login shell reads .zlogin next; any other shell is done here.
[[ -o login ]] || _korvid_done
