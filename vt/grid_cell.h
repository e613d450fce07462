#pragma once
// One cell of the grid as the engine stores it on screen and hands it to readers.

#include <cstdint>
#include <string_view>

#include "vt/cell.h"

namespace vt {

struct Cell {
    char32_t ch = 0;  // 0: never written (reads as a space)
    uint16_t flags = 0;  // vt::flags values
    ColorRef fg = ColorRef::make_named(named::Foreground);
    ColorRef bg = ColorRef::make_named(named::Background);
    uint8_t has_extras = 0;  // combining marks / joiners follow `ch` (Emulator::grapheme)
    uint32_t link = 0;  // hyperlink id, 0 = none (Emulator::hyperlink)

    friend bool operator==(const Cell&, const Cell&) = default;
};

// An OSC 8 hyperlink. Cells of one link share its id.
struct Hyperlink {
    std::string_view id;  // the id= parameter, may be empty
    std::string_view uri;
};

}  // namespace vt
