#include "theme/theme.h"

#include <cstdint>

namespace korvid {

namespace {

Hsla hex(std::uint32_t rgb, std::uint8_t alpha = 0xff) {
    Hsla c = rgb_to_hsla(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
    c.a = float(alpha) / 255.0f;
    return c;
}

// The terminal colour sets, as RGB: the 16 base colours, then foreground,
// background and cursor.
struct TerminalSet {
    std::array<std::uint32_t, 16> base;
    std::uint32_t foreground, background, cursor;
};

constexpr TerminalSet kDarkTerminal = {
    {0x1d1d1d, 0xef7a7a, 0x6fd086, 0xe6c06a, 0x6e9bf0, 0xd08ae6, 0x52e5f1, 0xc4c4c4,  //
     0x5a5a5a, 0xff9a9a, 0x8ce8a0, 0xf5d88a, 0x8fb4ff, 0xe6a8f5, 0x8af0f8, 0xf0f0f0},
    0xe6e6e6,
    0x141414,
    0x52e5f1};

// Bright white is darker than white here: on a light background the "brightest"
// text has to be the most legible one.
constexpr TerminalSet kLightTerminal = {
    {0x161616, 0xc2334d, 0x007a33, 0xa8680a, 0x1d56b1, 0x7040c8, 0x0b8fa1, 0x9a9a9a,  //
     0x5a5a5a, 0xd94a64, 0x1a9a4d, 0xc2801a, 0x3a72cc, 0x8a5cdd, 0x1fa8ba, 0x4a4a4a},
    0x161616,
    0xf8f8f8,
    0x1d56b1};

TerminalPalette build_terminal_palette(const TerminalSet& set) {
    TerminalPalette p = TerminalPalette::make_default();
    for (std::size_t i = 0; i < set.base.size(); ++i) {
        p[i] = hex(set.base[i]);
        p[TerminalPalette::NAMED_BASE + i] = p[i];
    }
    p[TerminalPalette::FOREGROUND] = hex(set.foreground);
    p[TerminalPalette::BACKGROUND] = hex(set.background);
    p[TerminalPalette::CURSOR] = hex(set.cursor);
    return p;
}

// Slot order of the colour fields, shared by colors() and pane_color().
constexpr Hsla Theme::*kSlots[Theme::kColorCount] = {
    &Theme::background, &Theme::text,   &Theme::sidebar,  &Theme::accent, &Theme::accent_text,
    &Theme::surface,    &Theme::muted,  &Theme::hover,    &Theme::border, &Theme::border_strong,
    &Theme::cyan,       &Theme::blue,   &Theme::green,    &Theme::amber,  &Theme::orange,
    &Theme::rose,       &Theme::violet, &Theme::graphite,
};

// The interface colours in slot order, as RGB plus an alpha byte: background, text,
// sidebar, accent, accent_text, surface, muted, hover; border, border_strong; then the
// eight pane colours cyan, blue, green, amber, orange, rose, violet, graphite.
struct RgbAlpha {
    std::uint32_t rgb;
    std::uint8_t alpha = 0xff;
};
using ThemeColors = std::array<RgbAlpha, Theme::kColorCount>;

// clang-format off
constexpr ThemeColors kDarkColors = {{
    {0x141414}, {0xf0f0f0}, {0x0d0d0d}, {0x52e5f1}, {0x0d0d0d}, {0x1f1f1f}, {0x9a9a9a}, {0x262626},
    {0xffffff, 0x17}, {0xffffff, 0x24},
    {0x52e5f1}, {0x5b93f0}, {0x00c853}, {0xf2b84b}, {0xf98a47}, {0xf2677c}, {0xa98bf5}, {0x9a9a9a},
}};

constexpr ThemeColors kLightColors = {{
    {0xf8f8f8}, {0x161616}, {0xf0f0f0}, {0x1d56b1}, {0xf8f8f8}, {0xeeeeee}, {0x5a5a5a}, {0xe6e6e6},
    {0x000000, 0x1c}, {0x000000, 0x29},
    {0x0b8fa1}, {0x1d56b1}, {0x007a33}, {0xa8680a}, {0xc2500f}, {0xc2334d}, {0x7040c8}, {0x5a5a5a},
}};
// clang-format on

Theme build_theme(const ThemeColors& colors, bool dark) {
    Theme t;
    for (std::size_t i = 0; i < Theme::kColorCount; ++i) t.*kSlots[i] = hex(colors[i].rgb, colors[i].alpha);
    t.dark = dark;
    return t;
}

}  // namespace

Theme Theme::make_dark() {
    static const Theme theme = build_theme(kDarkColors, true);
    return theme;
}

Theme Theme::make_light() {
    static const Theme theme = build_theme(kLightColors, false);
    return theme;
}

Theme Theme::for_mode(ThemeMode mode, Appearance appearance) {
    switch (mode) {
        case ThemeMode::Light:
            return make_light();
        case ThemeMode::Dark:
            return make_dark();
        case ThemeMode::System:
            break;
    }
    return appearance == Appearance::Dark ? make_dark() : make_light();
}

std::array<Hsla, Theme::kColorCount> Theme::colors() const {
    std::array<Hsla, kColorCount> out;
    for (std::size_t i = 0; i < kColorCount; ++i) out[i] = this->*kSlots[i];
    return out;
}

const Hsla& Theme::pane_color(PaneColor color) const {
    std::size_t i = std::size_t(color);
    if (i >= kPaneColorCount) i = kPaneColorCount - 1;  // never out of the table
    return this->*kSlots[kFirstPaneColor + i];
}

TerminalPalette Theme::terminal_palette() const {
    static const TerminalPalette dark_palette = build_terminal_palette(kDarkTerminal);
    static const TerminalPalette light_palette = build_terminal_palette(kLightTerminal);
    return dark ? dark_palette : light_palette;
}

}  // namespace korvid
