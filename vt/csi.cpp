// CSI sequences: one case per final byte, named by mnemonic.
#include <algorithm>

#include "vt/term.h"

namespace vt {

// REP is settled first, then the per-sequence resets, then the sequences with a prefix or
// intermediate, and the bare final bytes last. The second argument of p.get is the value for a
// missing parameter, which is why counts pass 1 and selectors pass 0.
void Term::csi_dispatch(const CsiParams& p, std::string_view inter, char final) {
    // Returns ahead of the resets below, so repeat_last still finds rep_ready_, last_row_ and
    // last_was_joiner_ as the preceding input left them.
    if (final == 'b' && inter.empty()) {  // REP, once: a second REP finds nothing to repeat
        repeat_last(p.get(0, 1));
        rep_ready_ = false;
        return;
    }
    // These resets run for unrecognised sequences too, so any CSI other than REP itself ends the
    // chance to repeat.
    rep_ready_ = false;
    last_row_ = -1;
    last_was_joiner_ = false;
    dirty_ = true;
    const bool dec = !inter.empty() && inter[0] == '?';
    const char lead = inter.empty() ? 0 : inter[0];
    const uint32_t n = p.get(0, 1);
    // This branch returns on every path, so a prefixed sequence cannot fall through to the plain
    // meaning of its final byte. Without that, CSI > 4 m would reach sgr as an underline.
    if (lead == '?' || lead == '>' || lead == '=' || lead == ' ' || lead == '$' || lead == '!' ||
        lead == '\'' || lead == '"') {
        if (inter == "?" && final == 'J') return erase_in_display(p.get(0, 0), true);  // DECSED
        if (inter == "?" && final == 'K') return erase_in_line(p.get(0, 0), true);     // DECSEL
        if (inter == " " && final == '@') return scroll_left(n);                       // SL
        if (inter == " " && final == 'A') return scroll_right(n);                      // SR
        if (inter == "'" && final == '}') return insert_columns(n);                    // DECIC
        if (inter == "'" && final == '~') return delete_columns(n);                    // DECDC
        if (inter == "\"" && final == 'q') return protect(p.get(0, 0));                // DECSCA
        if (dec && final == 'h') return set_mode(p, true, true);
        if (dec && final == 'l') return set_mode(p, true, false);
        // The private marker and the intermediate arrive in one string, so lead is '?' here and
        // the whole of inter has to be compared.
        if (inter == "?$" && final == 'p') return report_mode(p.get(0, 0), true);  // DECRQM
        if (inter == "$" && final == 'p') return report_mode(p.get(0, 0), false);
        if (lead == '>' && final == 'c') return reply("\x1b[>0;10;1c");  // DA2
        if (lead == '?' && final == 'n') return device_status(p.get(0, 0));
        if (inter == " " && final == 'q') {  // DECSCUSR
            uint16_t s = p.get(0, 0);
            // With no program style set, Emulator::cursor falls back to the configured default.
            if (s == 0) program_cursor_style_.reset();
            else if (s <= 6) {
                static constexpr CursorShape shapes[] = {CursorShape::Block, CursorShape::Underline,
                                                         CursorShape::Beam};
                // Shapes come in pairs, blinking first: 3 gives index 1 and odd, a blinking
                // underline; 6 gives index 2 and even, a steady beam. Values above 6 leave the
                // style alone.
                program_cursor_style_ = CursorStyle{shapes[(s - 1) / 2], (s % 2) == 1};
            }
            return;
        }
        if (inter == "!" && final == 'p') return soft_reset();  // DECSTR
        return;
    }
    if (!inter.empty()) return;
    switch (final) {
    case '@': insert_blank(n); break;                          // ICH
    case 'A': move_up(n); break;                               // CUU
    case 'B': move_down(n); break;                             // CUD
    // Unlike CUD, this passes the bottom margin. With 24 rows, a region ending at row 9, origin
    // mode off and the cursor on row 4, CSI 20 B stops at row 9 and CSI 20 e at row 23.
    case 'e': move_down_to_edge(n); break;                     // VPR
    case 'C': move_forward(n); break;                          // CUF
    case 'a': move_forward_to_edge(n); break;                  // HPR
    case 'D': move_backward(n); break;                         // CUB
    case 'E': move_down(n); carriage_return(); break;          // CNL
    case 'F': move_up(n); carriage_return(); break;            // CPL
    // Parameters count from 1 and the grid from 0, so CSI 5 G means column 4. goto_pos adds the
    // left margin in origin mode and clamps.
    case 'G': case '`': goto_col(p.get(0, 1) - 1); break;      // CHA, HPA
    case 'H': case 'f': goto_pos(p.get(0, 1) - 1, p.get(1, 1) - 1); break;  // CUP, HVP
    case 'I': tab(static_cast<uint16_t>(n)); break;            // CHT
    case 'J': erase_in_display(p.get(0, 0)); break;            // ED
    case 'K': erase_in_line(p.get(0, 0)); break;               // EL
    case 'L': insert_lines(n); break;                          // IL
    case 'M': delete_lines(n); break;                          // DL
    case 'P': delete_chars(n); break;                          // DCH
    case 'S': scroll_up(n); break;                             // SU
    case 'T': if (p.count <= 1) scroll_down(n); break;         // SD (the 5-parameter form is mouse tracking)
    case 'X': erase_chars(n); break;                           // ECH
    case 'Z': back_tab(static_cast<uint16_t>(n)); break;       // CBT
    case 'c': if (p.get(0, 0) == 0) reply("\x1b[?62;22c"); break;  // DA1
    case 'd': goto_row(p.get(0, 1) - 1); break;                // VPA
    case 'g': clear_tab_stops(p.get(0, 0)); break;             // TBC
    case 'h': set_mode(p, false, true); break;                 // SM
    case 'l': set_mode(p, false, false); break;                // RM
    case 'm': sgr(p); break;                                   // SGR
    case 'n': device_status(p.get(0, 0)); break;               // DSR
    // Zero stands for an omitted edge: on 24 rows, CSI 5 r gives top_ 4 and bottom_ 24. An
    // accepted region also homes the cursor.
    case 'r': set_scrolling_region(p.get(0, 0), p.get(1, 0)); break;  // DECSTBM
    case 's':  // DECSLRM while left/right margin mode is set, else SCOSC
        // With the mode set, a bare CSI s therefore widens the margins to the full screen and
        // homes the cursor instead of saving it.
        if (lr_mode_) set_lr_margins(p.get(0, 0), p.get(1, 0));
        else save_cursor();
        break;
    case 't': window_op(p); break;                             // XTWINOPS
    case 'u': restore_cursor(); break;                         // SCORC
    default: break;
    }
}

}  // namespace vt
