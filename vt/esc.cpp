// ESC sequences: charsets, cursor save/restore, index, resets, keypad modes.
#include "vt/term.h"

namespace vt {

void Term::esc_dispatch(std::string_view inter, char final) {
    last_row_ = -1;
    rep_ready_ = false;
    last_was_joiner_ = false;
    dirty_ = true;
    if (inter.size() == 1) {
        char i = inter[0];
        int slot = i == '(' ? 0 : i == ')' ? 1 : i == '*' ? 2 : i == '+' ? 3 : -1;
        if (slot >= 0) {  // SCS: designate G0..G3
            cursor_.charsets.g[static_cast<size_t>(slot)] = final == '0' ? '0' : 'B';
            return;
        }
        if (i == '#' && final == '8') screen_alignment();  // DECALN
        return;
    }
    if (!inter.empty()) return;
    switch (final) {
    case '7': save_cursor(); break;     // DECSC
    case '8': restore_cursor(); break;  // DECRC
    case 'D': linefeed(); break;        // IND
    case 'E':                           // NEL
        linefeed();
        carriage_return();
        break;
    case 'H': set_tab_stop(); break;  // HTS
    case 'M': reverse_index(); break;  // RI
    case 'c': full_reset(); break;     // RIS
    case '=': mode_ |= mode::APP_KEYPAD; break;   // DECKPAM
    case '>': mode_ &= ~mode::APP_KEYPAD; break;  // DECKPNM
    default: break;
    }
}

}  // namespace vt
