/*
 * Mixes two HSL colours by way of RGB: to_rgb() converts both, mix_colors() interpolates each
 * channel, and to_hsl() converts the result back. Hue is a fraction of the full circle.
 */
#include "ui/parts/colors.h"

#include <algorithm>
#include <cmath>

namespace korvid {

namespace {

struct Rgbf {
    float r, g, b;
};

Rgbf to_rgb(const Hsla& c) {
    const float chroma = (1 - std::fabs(2 * c.l - 1)) * c.s;
    const float h6 = c.h * 6;
    const float x = chroma * (1 - std::fabs(std::fmod(h6, 2.0f) - 1));
    const float m = c.l - chroma / 2;
    Rgbf out{0, 0, 0};
    // One case for each sixth of the hue circle; hue 1 gives 6 and is the same red as 0. Hue 0.5
    // with s 1 and l 0.5 gives chroma 1, h6 3, x 1 and m 0, so case 3 yields (0, 1, 1), cyan.
    switch (static_cast<int>(std::floor(h6))) {
        case 0:
        case 6:
            out = {chroma, x, 0};
            break;
        case 1:
            out = {x, chroma, 0};
            break;
        case 2:
            out = {0, chroma, x};
            break;
        case 3:
            out = {0, x, chroma};
            break;
        case 4:
            out = {x, 0, chroma};
            break;
        default:
            out = {chroma, 0, x};
            break;
    }
    auto clamp01 = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    return {clamp01(out.r + m), clamp01(out.g + m), clamp01(out.b + m)};
}

Hsla to_hsl(const Rgbf& c) {
    const float max = std::max({c.r, c.g, c.b}), min = std::min({c.r, c.g, c.b});
    Hsla out;
    out.a = 1;
    out.l = (max + min) / 2;
    const float d = max - min;
    // For black and white the divisors below would be 0.
    if (out.l == 0 || out.l == 1)
        out.s = 0;
    else
        out.s = out.l < 0.5f ? d / (2 * out.l) : d / (2 - 2 * out.l);
    if (d == 0) {
        out.h = 0;
    } else if (max == c.r) {
        // std::fmod keeps the sign, so a red with more blue than green comes out negative: (1, 0,
        // 0.5) gives -0.5, then 5.5, and hue 0.917.
        float sector = std::fmod((c.g - c.b) / d, 6.0f);
        if (sector < 0) sector += 6;
        out.h = sector / 6;
    } else if (max == c.g) {
        out.h = ((c.b - c.r) / d + 2) / 6;
    } else {
        out.h = ((c.r - c.g) / d + 4) / 6;
    }
    return out;
}

}  // namespace

Hsla mix_colors(const Hsla& a, const Hsla& b, float t) {
    const Rgbf ra = to_rgb(a), rb = to_rgb(b);
    return to_hsl({ra.r + (rb.r - ra.r) * t, ra.g + (rb.g - ra.g) * t, ra.b + (rb.b - ra.b) * t});
}

}  // namespace korvid
