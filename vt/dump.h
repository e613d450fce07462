#pragma once
// Plain-text renderings of the grid, for tools and tests.

#include <cstdint>
#include <string>

#include "vt/emulator.h"

namespace vt {

// One grid line as text: graphemes in column order, wide-character spacers
// skipped, never-written cells as spaces, trailing blanks trimmed.
std::string line_text(const Emulator& emulator, int32_t line);

// The screen, one line per row joined by '\n' (history lines first when asked).
std::string screen_text(const Emulator& emulator, bool with_history = false);

}  // namespace vt
