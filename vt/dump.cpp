/*
 * Renders grid lines as UTF-8 text: screen_text calls line_text for each line, top to bottom, and
 * joins the results.
 */
#include "vt/dump.h"

#include "vt/utf8.h"

namespace vt {

std::string line_text(const Emulator& emulator, int32_t line) {
    std::string out;
    // Length of out up to the last cell that counts as content; the final resize cuts there, so "a
    // b" followed by blanks keeps 3.
    size_t keep = 0;
    for (uint32_t c = 0; c < emulator.columns(); ++c) {
        Cell cell = emulator.cell({line, c});
        if (cell.flags & (flags::WIDE_CHAR_SPACER | flags::LEADING_WIDE_CHAR_SPACER)) continue;
        if (cell.ch == 0 || cell.ch == U' ') {
            out.push_back(' ');
            if (cell.has_extras) keep = out.size();
            continue;
        }
        out += to_utf8(emulator.grapheme({line, c}));
        keep = out.size();
    }
    out.resize(keep);
    return out;
}

std::string screen_text(const Emulator& emulator, bool with_history) {
    std::string out;
    // History lines are negative: 3 of them start the loop at -3.
    int32_t first = with_history ? -static_cast<int32_t>(emulator.history_size()) : 0;
    for (int32_t l = first; l < static_cast<int32_t>(emulator.screen_lines()); ++l) {
        if (l != first) out.push_back('\n');
        out += line_text(emulator, l);
    }
    return out;
}

}  // namespace vt
