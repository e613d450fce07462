#pragma once
// How the terminal settings become the options of a terminal view.

#include <cstdint>
#include <string>

#include "model/settings.h"
#include "terminal-view/emulator/terminal_config.h"
#include "theme/theme.h"

namespace korvid {

class TerminalView;

// The family used for FontChoice::System, and for a custom choice left empty.
inline constexpr const char* kSystemMonospaceFamily = "DejaVu Sans Mono";

// Geist Mono for the bundled choice, DejaVu Sans Mono for the system one, the
// trimmed custom family for the custom one (DejaVu Sans Mono when that is empty).
std::string terminal_font_family(const TerminalSettings& terminal);

// The view's cursor byte: 0 block, 1 underline, 2 beam.
std::uint8_t cursor_shape_byte(CursorStyle style);

// A fresh configuration for one terminal view: fonts, sizes, scrollback, cursor and
// the theme's terminal colours; an 80 x 24 starting grid and 8-pixel padding.
TerminalConfig terminal_config_from_settings(const TerminalSettings& terminal, const Theme& theme);

// A settings change for one running view: the new configuration, then its two flags.
void reconfigure_terminal_view(TerminalView& view, TerminalConfig config, bool option_as_meta,
                               bool copy_on_select);

}  // namespace korvid
