#pragma once
// The options of one terminal view, built from the settings by the application
// and handed to TerminalView at construction and on every settings change.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "terminal-view/emulator/colors.h"
#include "vt/types.h"

namespace korvid {

struct TerminalConfig {
    std::string font_family = "DejaVu Sans Mono";
    size_t cols = 80;  // initial grid, until the first paint sizes it to the widget
    size_t rows = 24;
    size_t scrollback = 10000;
    std::array<float, 4> padding{8.0f, 8.0f, 8.0f, 8.0f};  // top, right, bottom, left
    TerminalPalette palette = TerminalPalette::make_default();
    float font_size = 14.0f;  // pixels
    float line_height = 1.4f;  // factor over the font's ascent + descent
    bool cursor_blink = true;
    uint8_t cursor_shape = 0;  // 0 block, 1 underline, 2 beam

    float pad_top() const { return padding[0]; }
    float pad_right() const { return padding[1]; }
    float pad_bottom() const { return padding[2]; }
    float pad_left() const { return padding[3]; }

    // The emulator's default cursor style for cursor_shape and cursor_blink.
    vt::CursorStyle cursor_style() const;
};

}  // namespace korvid
