// mix_colors and element ids.

#include <gtest/gtest.h>

#include "theme/theme.h"
#include "ui/parts/colors.h"
#include "ui/parts/element_id.h"

namespace korvid {
namespace {

// Both inputs are greys, so the lightness mixes linearly. Dark goes from 20/255 = 0.078 towards
// 240/255 = 0.941, and 7 percent of the way is 0.139. Light goes from 0.973 down towards 0.086 and
// gives 0.911.
TEST(MixColors, PanelBackgroundOfBothThemes) {
    const Theme dark = Theme::make_dark(), light = Theme::make_light();
    const Hsla d = mix_colors(dark.background, dark.text, 0.07f);
    const Hsla l = mix_colors(light.background, light.text, 0.07f);
    EXPECT_NEAR(d.l, 0.139f, 0.002f);
    EXPECT_NEAR(l.l, 0.911f, 0.002f);
    for (const Hsla& c : {d, l}) {
        EXPECT_FLOAT_EQ(c.h, 0);
        EXPECT_FLOAT_EQ(c.s, 0);
        EXPECT_FLOAT_EQ(c.a, 1);
    }
}

// The inputs carry alphas such as 0.4 and 0.2, yet the result must have alpha 1 at both ends: the
// mix ignores input alpha. Hue and saturation must also survive the conversion there and back.
TEST(MixColors, EndpointsGiveTheInputsWithAlphaOne) {
    struct Case {
        Hsla a, b;
    };
    const Case cases[] = {
        {{0.55f, 0.7f, 0.5f, 0.4f}, {0.98f, 0.8f, 0.62f, 0.2f}},  // two hues
        {{0.0f, 0.0f, 0.3f, 1.0f}, {0.3f, 0.5f, 0.5f, 0.5f}},     // a grey and a colour
        {{0.75f, 1.0f, 0.25f, 1.0f}, {0.1f, 0.4f, 0.9f, 1.0f}},
    };
    for (const auto& c : cases) {
        const Hsla at0 = mix_colors(c.a, c.b, 0), at1 = mix_colors(c.a, c.b, 1);
        EXPECT_NEAR(at0.h, c.a.h, 1e-4);
        EXPECT_NEAR(at0.s, c.a.s, 1e-4);
        EXPECT_NEAR(at0.l, c.a.l, 1e-4);
        EXPECT_EQ(at0.a, 1);
        EXPECT_NEAR(at1.h, c.b.h, 1e-4);
        EXPECT_NEAR(at1.s, c.b.s, 1e-4);
        EXPECT_NEAR(at1.l, c.b.l, 1e-4);
        EXPECT_EQ(at1.a, 1);
    }
}

TEST(MixColors, GreysStayGreyWithHueZero) {
    // A grey may carry any hue; mixing two greys gives hue 0 and saturation 0 (QColor gives -1).
    const Hsla g1{0.6f, 0.0f, 0.2f, 1}, g2{0.3f, 0.0f, 0.9f, 1};
    // At t = 0.25 the expected lightness is 0.2 + 0.7 * 0.25 = 0.375.
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        const Hsla m = mix_colors(g1, g2, t);
        EXPECT_EQ(m.h, 0) << t;
        EXPECT_EQ(m.s, 0) << t;
        EXPECT_NEAR(m.l, 0.2f + 0.7f * t, 1e-5) << t;
    }
}

// This shows that channels are mixed, not hues: averaging the hues 0 and 2/3 would give 1/3, a
// green.
TEST(MixColors, MidpointOfRedAndBlueIsPurple) {
    const Hsla m = mix_colors({0, 1, 0.5f, 1}, {2.0f / 3, 1, 0.5f, 1}, 0.5f);
    EXPECT_NEAR(m.h, 5.0f / 6, 1e-4);  // (0.5, 0, 0.5)
    EXPECT_NEAR(m.s, 1, 1e-4);
    EXPECT_NEAR(m.l, 0.25f, 1e-4);
}

TEST(ElementId, PlainAndNumbered) {
    EXPECT_EQ(element_id("hide-sidebar"), "hide-sidebar");
    // Number 0 still gets its suffix, so the first numbered element differs from a plain one.
    EXPECT_EQ(element_id("close-pane", 0), "close-pane:0");
    EXPECT_EQ(element_id("m-move", 12), "m-move:12");
}

}  // namespace
}  // namespace korvid
