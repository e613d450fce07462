/*
 * Converts the view's cursor options into the engine's cursor style.
 */
#include "terminal-view/emulator/terminal_config.h"

namespace korvid {

vt::CursorStyle TerminalConfig::cursor_style() const {
    // Any value besides 1 and 2, such as 7, falls back to Block.
    vt::CursorShape shape = cursor_shape == 1   ? vt::CursorShape::Underline
                            : cursor_shape == 2 ? vt::CursorShape::Beam
                                                : vt::CursorShape::Block;
    return vt::CursorStyle{shape, cursor_blink};
}

}  // namespace korvid
