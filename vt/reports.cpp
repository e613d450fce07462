// Answers to queries (device status, cursor position, sizes) and the title stack.
#include <string>

#include "vt/term.h"

namespace vt {

void Term::reply(std::string_view bytes) {
    if (reply_) reply_(bytes);
}

// Codes other than 5 and 6 get no answer.
void Term::device_status(uint16_t what) {
    if (what == 5) {
        reply("\x1b[0n");
    } else if (what == 6) {  // CPR, relative to the region in origin mode
        // Rows and columns are zero-based here and one-based in the answer. With origin mode on,
        // top_ 4 and the cursor on row 6, r is 2 and the report says 3. The subtraction is
        // unsigned, so the cursor must not be above or left of the region.
        uint32_t r = cursor_.row - (cursor_.origin ? top_ : 0);
        uint32_t c = cursor_.col - (cursor_.origin ? left_ : 0);
        reply("\x1b[" + std::to_string(r + 1) + ";" + std::to_string(c + 1) + "R");
    }
}

void Term::window_op(const CsiParams& p) {
    switch (p.get(0, 0)) {
    case 14:
        // Height goes before width: 24 rows of 16 pixels report 384 first.
        reply("\x1b[4;" + std::to_string(rows_ * cell_height_px_) + ";" + std::to_string(cols_ * cell_width_px_) +
              "t");
        break;
    case 16: reply("\x1b[6;" + std::to_string(cell_height_px_) + ";" + std::to_string(cell_width_px_) + "t"); break;
    case 18: reply("\x1b[8;" + std::to_string(rows_) + ";" + std::to_string(cols_) + "t"); break;
    case 22: push_title(); break;
    case 23: pop_title(); break;
    default: break;
    }
}

}  // namespace vt

namespace vt {

std::array<Rgb, named::Cursor + 1> default_base_colors() {
    // Value-initialised, so an entry that no step below fills is black.
    std::array<Rgb, named::Cursor + 1> c{};
    static constexpr uint32_t ansi[16] = {0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd,
                                          0x00cdcd, 0xe5e5e5, 0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00,
                                          0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff};
    auto rgb = [](uint32_t v) {
        return Rgb{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    };
    for (int i = 0; i < 16; ++i) c[static_cast<size_t>(i)] = rgb(ansi[i]);
    static constexpr uint8_t steps[6] = {0, 95, 135, 175, 215, 255};
    // Index 16 + 36r + 6g + b, each level 0 to 5. For i = 208 the levels are 5, 4, 4, giving 255,
    // 215, 215 at index 224.
    for (int i = 0; i < 216; ++i) c[static_cast<size_t>(16 + i)] = Rgb{steps[i / 36], steps[(i / 6) % 6], steps[i % 6]};
    for (int i = 0; i < 24; ++i) {
        // Greys run from 8 to 238 in steps of 10, which fits a byte, and end at index 255.
        uint8_t v = static_cast<uint8_t>(8 + 10 * i);
        c[static_cast<size_t>(232 + i)] = Rgb{v, v, v};
    }
    c[named::Foreground] = rgb(0xe5e5e5);
    c[named::Background] = rgb(0x000000);
    c[named::Cursor] = rgb(0xe5e5e5);
    return c;
}

}  // namespace vt
