/*
 * Checks the default palette, the conversions between RGB and HSL, and the step that turns a
 * cell's colour reference into a final colour. Colours are held as HSL floats, so palette slots
 * are compared after conversion back to bytes, while resolved colours are compared component by
 * component in HSL. The expected values for resolving are built from the same palette and
 * rgb_to_hsla that the earlier tests check, so when several tests fail together, the palette and
 * conversion failures are the ones to read first.
 */
#include "terminal-view/emulator/colors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvid {
namespace {

// Unpacks 0xRRGGBB; each narrowing cast drops the higher bits, so 0x4e9a06 gives {0x4e, 0x9a,
// 0x06}.
vt::Rgb hex(uint32_t v) {
    return {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

// One step of slack per channel absorbs the rounding from float HSL back to bytes.
void expect_near_rgb(const Hsla& c, vt::Rgb want, const std::string& what) {
    const vt::Rgb got = hsla_to_rgb(c);
    EXPECT_LE(std::abs(got.r - want.r), 1) << what;
    EXPECT_LE(std::abs(got.g - want.g), 1) << what;
    EXPECT_LE(std::abs(got.b - want.b), 1) << what;
}

TEST(Palette, FixedSlots) {
    const auto p = TerminalPalette::make_default();
    // Besides the first sixteen colours, this samples both ends of the cube (16 and 231), both
    // ends of the grey ramp (232 and 255) and the slots that hold the default foreground,
    // background and cursor (272 to 274).
    const std::vector<std::pair<size_t, uint32_t>> fixed = {
        {0, 0x000000},   {1, 0xcc0000},   {2, 0x4e9a06},   {3, 0xc4a000},   {4, 0x3465a4},
        {5, 0x75507b},   {6, 0x06989a},   {7, 0xd3d7cf},   {8, 0x555753},   {9, 0xef2929},
        {10, 0x8ae234},  {11, 0xfce94f},  {12, 0x729fcf},  {13, 0xad7fa8},  {14, 0x34e2e2},
        {15, 0xeeeeec},  {16, 0x000000},  {17, 0x00005f},  {52, 0x5f0000},  {231, 0xffffff},
        {232, 0x080808}, {255, 0xeeeeee}, {272, 0xd4d4d4}, {273, 0x1e1e1e}, {274, 0xffffff},
    };
    for (auto [slot, rgb] : fixed) {
        EXPECT_EQ(hsla_to_rgb(p[slot]), hex(rgb)) << "slot " << slot;
        EXPECT_EQ(p[slot].a, 1.0f) << "slot " << slot;
    }
    // Named colours have their own copy of the first sixteen slots, so named red is read from 257
    // and indexed 1 from slot 1.
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(p[256 + i], p[i]) << "named slot " << 256 + i;
}

TEST(Palette, CubeAndGreyRamps) {
    const auto p = TerminalPalette::make_default();
    const uint8_t levels[6] = {0, 95, 135, 175, 215, 255};
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) {
                // Red is the highest base-6 digit: r = 1, g = 0, b = 0 gives slot 52, colour
                // 0x5f0000.
                const size_t slot = 16 + 36 * r + 6 * g + b;
                EXPECT_EQ(hsla_to_rgb(p[slot]), (vt::Rgb{levels[r], levels[g], levels[b]}))
                    << "slot " << slot;
            }
    for (int i = 0; i < 24; ++i) {
        // The ramp ends at 8 + 10 * 23 = 238 in slot 255, so it contains neither pure black nor
        // pure white.
        const auto v = uint8_t(8 + 10 * i);
        EXPECT_EQ(hsla_to_rgb(p[232 + i]), (vt::Rgb{v, v, v})) << "grey " << i;
    }
}

TEST(Hsl, KnownConversions) {
    struct Case {
        uint32_t rgb;
        float h, s, l;
    };
    // Hue is a fraction of a full turn, not degrees. For 0xff0080, (g - b) / 255 is -0.502, a
    // sixth of that is -0.0837, and adding one turn gives 0.9163; the range checks below catch a
    // hue left negative. Greys must report hue and saturation 0.
    const Case cases[] = {
        {0xff0000, 0, 1, 0.5f},        {0x00ff00, 1.0f / 3, 1, 0.5f}, {0x0000ff, 2.0f / 3, 1, 0.5f},
        {0xff00ff, 5.0f / 6, 1, 0.5f}, {0xff0080, 0.9163f, 1, 0.5f},  {0x808080, 0, 0, 128 / 255.0f},
        {0xffffff, 0, 0, 1},           {0x000000, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const Hsla got = rgb_to_hsla(hex(c.rgb));
        EXPECT_NEAR(got.h, c.h, 1e-3) << std::hex << c.rgb;
        EXPECT_NEAR(got.s, c.s, 1e-5) << std::hex << c.rgb;
        EXPECT_NEAR(got.l, c.l, 1e-5) << std::hex << c.rgb;
        EXPECT_EQ(got.a, 1.0f);
        EXPECT_GE(got.h, 0.0f);
        EXPECT_LT(got.h, 1.0f);
    }
}

TEST(Hsl, RoundTripWithinOneStep) {
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 3)
            for (int b = 0; b < 256; b += 7) {
                const vt::Rgb in{uint8_t(r), uint8_t(g), uint8_t(b)};
                const vt::Rgb out = hsla_to_rgb(rgb_to_hsla(in));
                // ASSERT stops at the first colour that misses, since the loops visit over 165,000
                // of them.
                ASSERT_LE(std::abs(out.r - r), 1) << r << "," << g << "," << b;
                ASSERT_LE(std::abs(out.g - g), 1) << r << "," << g << "," << b;
                ASSERT_LE(std::abs(out.b - b), 1) << r << "," << g << "," << b;
            }
}

TEST(ResolveColor, Table) {
    const auto p = TerminalPalette::make_default();
    ColorOverrides none{};
    ColorOverrides red{};  // OSC 4;1 redefines colour 1
    red[1] = vt::Rgb{0x12, 0x34, 0x56};
    ColorOverrides fg{};  // OSC 10 sets the default foreground
    fg[vt::named::Foreground] = vt::Rgb{0x20, 0x40, 0x60};
    using C = vt::ColorRef;
    struct Case {
        const char* what;
        const ColorOverrides* overrides;
        C ref;
        Hsla want;
    };
    // Expected dim and bright colours differ from their base in lightness only; hue, saturation
    // and alpha stay.
    auto light = [](Hsla c, float l) {
        c.l = l;
        return c;
    };
    // An override applies to named references, while an indexed reference keeps its palette slot.
    // Dim names scale the lightness of the normal colour by 0.7 and the bright foreground scales
    // it by 1.2, but an overridden foreground is used for the bright one as it is, without the
    // factor.
    const Case cases[] = {
        {"direct", &none, C::make_rgb(0xcc, 0, 0), rgb_to_hsla(0xcc, 0, 0)},
        {"indexed 1", &none, C::make_indexed(1), p[1]},
        {"indexed 200", &none, C::make_indexed(200), p[200]},
        {"named red", &none, C::make_named(1), p[257]},
        {"named bright white", &none, C::make_named(15), p[271]},
        {"named red, OSC 4 set", &red, C::make_named(1), rgb_to_hsla(0x12, 0x34, 0x56)},
        {"indexed 1 ignores OSC 4", &red, C::make_indexed(1), p[1]},
        {"foreground", &none, C::make_named(vt::named::Foreground), p[272]},
        {"background", &none, C::make_named(vt::named::Background), p[273]},
        {"cursor", &none, C::make_named(vt::named::Cursor), p[274]},
        {"dim red", &none, C::make_named(vt::named::DimBlack + 1), light(p[257], p[257].l * 0.7f)},
        {"dim white", &none, C::make_named(vt::named::DimBlack + 7), light(p[263], p[263].l * 0.7f)},
        {"bright fg", &none, C::make_named(vt::named::BrightForeground), light(p[272], p[272].l * 1.2f)},
        {"dim fg", &none, C::make_named(vt::named::DimForeground), light(p[272], p[272].l * 0.7f)},
        {"OSC 10 fg", &fg, C::make_named(vt::named::Foreground), rgb_to_hsla(0x20, 0x40, 0x60)},
        {"OSC 10 bright fg unchanged", &fg, C::make_named(vt::named::BrightForeground),
         rgb_to_hsla(0x20, 0x40, 0x60)},
    };
    for (const auto& c : cases) {
        const Hsla got = resolve_color(p, *c.overrides, c.ref);
        EXPECT_NEAR(got.h, c.want.h, 1e-6) << c.what;
        EXPECT_NEAR(got.s, c.want.s, 1e-6) << c.what;
        EXPECT_NEAR(got.l, c.want.l, 1e-6) << c.what;
        EXPECT_EQ(got.a, 1.0f) << c.what;
    }
}

// A lightness of 0.9 * 1.2 = 1.08 must be cut to 1, where hue and saturation no longer matter and
// the colour is plain white.
TEST(ResolveColor, BrightForegroundLightnessClamps) {
    auto p = TerminalPalette::make_default();
    p[TerminalPalette::FOREGROUND] = Hsla{0.5f, 0.2f, 0.9f, 1};
    const Hsla got =
        resolve_color(p, ColorOverrides{}, vt::ColorRef::make_named(vt::named::BrightForeground));
    EXPECT_FLOAT_EQ(got.l, 1.0f);
    expect_near_rgb(got, {255, 255, 255}, "clamped to white");
}

}  // namespace
}  // namespace korvid
