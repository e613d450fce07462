_korvid_user_dotdir
[[ -r ${ZDOTDIR:-$HOME}/.zlogin ]] && source "${ZDOTDIR:-$HOME}/.zlogin"
_korvid_done
