#pragma once
// Colour helpers of the views, over the one Hsla of the program.

#include <QColor>

#include "core/color.h"

namespace korvid {

// Mixes a and b channel by channel in RGB (t = 0 gives a, 1 gives b) and returns the result
// as HSL with alpha 1. Alphas are ignored. A grey comes back with hue 0 and saturation 0.
Hsla mix_colors(const Hsla& a, const Hsla& b, float t);

// The colour with its alpha multiplied by factor.
inline Hsla with_alpha_factor(Hsla c, float factor) {
    c.a *= factor;
    return c;
}

// The colour destructive menu rows are drawn in, in both themes (about #ec5163).
inline constexpr Hsla kDestructiveColor{0.98f, 0.8f, 0.62f, 1.0f};

// For painting.
inline QColor qcolor(const Hsla& c) {
    return to_qcolor(c);
}

}  // namespace korvid
