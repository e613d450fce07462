#pragma once
// The colour theme of the whole interface: ten interface colours, the eight
// pane colours and whether it is the dark palette. Two fixed palettes exist;
// the settings and the desktop's appearance choose between them.

#include <array>
#include <cstddef>

#include "model/enums.h"
#include "terminal-view/emulator/colors.h"

namespace korvid {

// Whether the desktop currently shows light or dark windows.
enum class Appearance { Light, Dark };

struct Theme {
    static constexpr std::size_t kColorCount = 18;
    static constexpr std::size_t kFirstPaneColor = 10;  // slot of PaneColor::Cyan

    Hsla background;     // window background; also the terminal background
    Hsla text;           // primary text and icons
    Hsla sidebar;        // background of the sidebar column
    Hsla accent;         // focus, selection, highlights; also the terminal cursor
    Hsla accent_text;    // text and icons on accent-coloured backgrounds
    Hsla surface;        // resting background of small controls
    Hsla muted;          // secondary text, icons at rest
    Hsla hover;          // hover background of buttons and rows
    Hsla border;         // translucent borders and dividers
    Hsla border_strong;  // border of floating panels, tooltips and empty layout slots
    Hsla cyan;
    Hsla blue;
    Hsla green;
    Hsla amber;
    Hsla orange;
    Hsla rose;
    Hsla violet;
    Hsla graphite;
    bool dark = false;

    static Theme make_dark();
    static Theme make_light();

    // Light and Dark pick their palette; System follows the desktop's appearance.
    static Theme for_mode(ThemeMode mode, Appearance appearance);

    // The colours in slot order (background first, graphite last).
    std::array<Hsla, kColorCount> colors() const;

    // The colour panes of `color` are drawn in.
    const Hsla& pane_color(PaneColor color) const;

    // The colours of a terminal shown in this theme: the default palette with the base
    // colours, the named colours, foreground, background and cursor of the dark or light
    // terminal set. Depends only on `dark`.
    TerminalPalette terminal_palette() const;

    friend bool operator==(const Theme&, const Theme&) = default;
};

}  // namespace korvid
