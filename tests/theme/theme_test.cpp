/*
 * Checks the two built-in themes against colour tables written out by hand, then the rules for
 * choosing a theme and deriving a terminal palette from it. Stored HSL colours are turned back
 * into ARGB numbers before they meet the tables, so a rounding error in the conversion shows up as
 * a wrong byte. The tables are read by position, which ties their row order to the order of
 * `colors()` and of the terminal slots.
 */
#include "theme/theme.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace korvid;

namespace {

// RGB and alpha bytes of a stored colour, read back through the same path the painter uses.
std::uint32_t argb(const Hsla& c) {
    return to_qcolor(c).rgba();
}
constexpr std::uint32_t opaque(std::uint32_t rgb) {
    return 0xff000000u | rgb;
}
// Puts the alpha byte above the RGB bytes: alpha(0xffffff, 0x17) gives 0x17ffffff, the layout that
// QColor::rgba() returns.
constexpr std::uint32_t alpha(std::uint32_t rgb, std::uint32_t a) {
    return (a << 24) | rgb;
}

struct SlotCase {
    const char* name;
    std::uint32_t dark, light;
};

// Row i is compared with entry i of `colors()`, and the loop runs to `Theme::kColorCount`. A
// colour added to or moved in the theme needs the same change here, or the test compares the wrong
// rows or reads past the table. The names serve only the failure messages.
const SlotCase kInterface[] = {
    {"background", opaque(0x141414), opaque(0xf8f8f8)},
    {"text", opaque(0xf0f0f0), opaque(0x161616)},
    {"sidebar", opaque(0x0d0d0d), opaque(0xf0f0f0)},
    {"accent", opaque(0x52e5f1), opaque(0x1d56b1)},
    {"accent_text", opaque(0x0d0d0d), opaque(0xf8f8f8)},
    {"surface", opaque(0x1f1f1f), opaque(0xeeeeee)},
    {"muted", opaque(0x9a9a9a), opaque(0x5a5a5a)},
    {"hover", opaque(0x262626), opaque(0xe6e6e6)},
    {"border", alpha(0xffffff, 0x17), alpha(0x000000, 0x1c)},
    {"border_strong", alpha(0xffffff, 0x24), alpha(0x000000, 0x29)},
    {"cyan", opaque(0x52e5f1), opaque(0x0b8fa1)},
    {"blue", opaque(0x5b93f0), opaque(0x1d56b1)},
    {"green", opaque(0x00c853), opaque(0x007a33)},
    {"amber", opaque(0xf2b84b), opaque(0xa8680a)},
    {"orange", opaque(0xf98a47), opaque(0xc2500f)},
    {"rose", opaque(0xf2677c), opaque(0xc2334d)},
    {"violet", opaque(0xa98bf5), opaque(0x7040c8)},
    {"graphite", opaque(0x9a9a9a), opaque(0x5a5a5a)},
};

// Terminal slots 0..15, then 272 (foreground), 273 (background), 274 (cursor).
const std::uint32_t kDarkTerminal[19] = {0x1d1d1d, 0xef7a7a, 0x6fd086, 0xe6c06a, 0x6e9bf0, 0xd08ae6, 0x52e5f1,
                                         0xc4c4c4, 0x5a5a5a, 0xff9a9a, 0x8ce8a0, 0xf5d88a, 0x8fb4ff, 0xe6a8f5,
                                         0x8af0f8, 0xf0f0f0, 0xe6e6e6, 0x141414, 0x52e5f1};
// Same layout as the dark table: indexes 0 to 15 are the slots themselves, while 16, 17 and 18
// stand for slots 272, 273 and 274.
const std::uint32_t kLightTerminal[19] = {
    0x161616, 0xc2334d, 0x007a33, 0xa8680a, 0x1d56b1, 0x7040c8, 0x0b8fa1, 0x9a9a9a, 0x5a5a5a, 0xd94a64,
    0x1a9a4d, 0xc2801a, 0x3a72cc, 0x8a5cdd, 0x1fa8ba, 0x4a4a4a, 0x161616, 0xf8f8f8, 0x1d56b1};

}  // namespace

TEST(Theme, PalettesHoldTheirColoursInSlotOrder) {
    const Theme dark = Theme::make_dark(), light = Theme::make_light();
    EXPECT_TRUE(dark.dark);
    EXPECT_FALSE(light.dark);
    const auto dc = dark.colors(), lc = light.colors();
    for (std::size_t i = 0; i < Theme::kColorCount; ++i) {
        EXPECT_EQ(argb(dc[i]), kInterface[i].dark) << "dark " << kInterface[i].name;
        EXPECT_EQ(argb(lc[i]), kInterface[i].light) << "light " << kInterface[i].name;
    }
    // Stored exactly as the HSL of the RGB value, so equal colours compare equal.
    EXPECT_EQ(dark.background, rgb_to_hsla(0x14, 0x14, 0x14));
    // The accent must equal one of the pane colours, and a different one in each theme: cyan in
    // dark, blue in light.
    EXPECT_EQ(dark.accent, dark.cyan);
    EXPECT_EQ(light.accent, light.blue);
    EXPECT_EQ(dark.muted, dark.graphite);
    EXPECT_EQ(light.muted, light.graphite);
    // The alpha byte 0x17 is 23, so the stored fraction is 23/255, about 0.09.
    EXPECT_FLOAT_EQ(dark.border.a, 23.0f / 255.0f);
}

// Pane colours are a consecutive run inside `colors()`, starting at `kFirstPaneColor`. The enum
// value is the offset into that run, so reordering either side alone breaks this test.
TEST(Theme, PaneColoursFollowTheEnumOrder) {
    for (const Theme& t : {Theme::make_dark(), Theme::make_light()}) {
        const auto c = t.colors();
        for (int i = 0; i < kPaneColorCount; ++i) {
            EXPECT_EQ(t.pane_color(PaneColor(i)), c[Theme::kFirstPaneColor + i]) << i;
        }
        EXPECT_EQ(t.pane_color(PaneColor::Graphite), t.muted);
        EXPECT_EQ(t.pane_color(PaneColor::Cyan), t.cyan);
    }
}

// The cases cover both appearances for each of the three modes. Light and Dark give the same theme
// on either desktop; only System lets the appearance decide.
TEST(Theme, ForModeFollowsTheSettingThenTheDesktop) {
    struct Case {
        ThemeMode mode;
        Appearance appearance;
        bool dark;
    } cases[] = {
        {ThemeMode::Light, Appearance::Light, false},  {ThemeMode::Light, Appearance::Dark, false},
        {ThemeMode::Dark, Appearance::Light, true},    {ThemeMode::Dark, Appearance::Dark, true},
        {ThemeMode::System, Appearance::Light, false}, {ThemeMode::System, Appearance::Dark, true},
    };
    for (const Case& c : cases) {
        const Theme t = Theme::for_mode(c.mode, c.appearance);
        EXPECT_EQ(t, c.dark ? Theme::make_dark() : Theme::make_light())
            << int(c.mode) << "/" << int(c.appearance);
    }
}

// The theme's flag picks the expected set. The 16 base colours must appear twice, at their own
// index and again from `NAMED_BASE` on, so a colour looked up either way is the same.
TEST(Theme, TerminalPaletteUsesTheSetOfItsFlag) {
    const TerminalPalette defaults = TerminalPalette::make_default();
    for (const Theme& t : {Theme::make_dark(), Theme::make_light()}) {
        const TerminalPalette p = t.terminal_palette();
        const std::uint32_t* set = t.dark ? kDarkTerminal : kLightTerminal;
        for (std::size_t i = 0; i < 16; ++i) {
            EXPECT_EQ(argb(p[i]), opaque(set[i])) << "dark=" << t.dark << " slot " << i;
            EXPECT_EQ(p[TerminalPalette::NAMED_BASE + i], p[i]) << "named " << i;
        }
        EXPECT_EQ(argb(p[272]), opaque(set[16])) << "foreground";
        EXPECT_EQ(argb(p[273]), opaque(set[17])) << "background";
        EXPECT_EQ(argb(p[274]), opaque(set[18])) << "cursor";
        // These two slots are also compared as stored HSL values, which ties the terminal
        // background and cursor to the interface colours exactly and not just to the nearest byte.
        EXPECT_EQ(p[273], t.background);
        EXPECT_EQ(p[274], t.accent);
        // Slots 16 to 255 are not themed and keep the values of the default palette.
        for (std::size_t i = 16; i < 256; ++i) EXPECT_EQ(p[i], defaults[i]) << "slot " << i;
    }
    // The dark foreground is deliberately not the interface text colour.
    EXPECT_NE(Theme::make_dark().terminal_palette()[272], Theme::make_dark().text);
}

// A light theme with a foreign background and accent still gives the plain light palette, and
// flipping `dark` alone switches to the dark one. The terminal colours are therefore not read from
// the theme's edited fields.
TEST(Theme, TerminalPaletteDependsOnlyOnTheFlag) {
    Theme odd = Theme::make_light();
    odd.background = Theme::make_dark().background;
    odd.accent = rgb_to_hsla(1, 2, 3);
    EXPECT_EQ(odd.terminal_palette(), Theme::make_light().terminal_palette());
    odd.dark = true;
    EXPECT_EQ(odd.terminal_palette(), Theme::make_dark().terminal_palette());
}
