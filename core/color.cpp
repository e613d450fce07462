/*
 * Converts colours between bytes and HSL floats. rgb_to_hsla() takes bytes in; hsla_to_bytes()
 * goes back through hue_to_channel() and to_byte(), and to_qcolor() adds the alpha to its result.
 */
#include "core/color.h"

#include <algorithm>
#include <cmath>

namespace korvid {

namespace {

float hue_to_channel(float p, float q, float t) {
    // The callers shift the hue by a third of a turn at most, so one wrap is enough for hues in
    // 0..1.
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0f / 6) return p + (q - p) * 6 * t;
    if (t < 0.5f) return q;
    if (t < 2.0f / 3) return p + (q - p) * (2.0f / 3 - t) * 6;
    return p;
}

uint8_t to_byte(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

Hsla rgb_to_hsla(uint8_t r8, uint8_t g8, uint8_t b8) {
    const float r = r8 / 255.0f, g = g8 / 255.0f, b = b8 / 255.0f;
    const float max = std::max({r, g, b}), min = std::min({r, g, b});
    Hsla out;
    out.l = (max + min) / 2;
    // Greys keep hue and saturation 0; going on would divide by zero.
    if (max == min) return out;
    const float d = max - min;
    out.s = d / (1 - std::fabs(2 * out.l - 1));
    float degrees;
    if (max == r) {
        degrees = 60 * std::fmod((g - b) / d, 6.0f);
    } else if (max == g) {
        degrees = 60 * ((b - r) / d + 2);
    } else {
        degrees = 60 * ((r - g) / d + 4);
    }
    // A red with more blue than green gives a negative angle: -30 becomes 330.
    if (degrees < 0) degrees += 360;
    out.h = degrees / 360;
    return out;
}

std::array<uint8_t, 3> hsla_to_bytes(const Hsla& c) {
    if (c.s <= 0) {
        const uint8_t v = to_byte(c.l);
        return {v, v, v};
    }
    const float q = c.l < 0.5f ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
    const float p = 2 * c.l - q;
    return {to_byte(hue_to_channel(p, q, c.h + 1.0f / 3)), to_byte(hue_to_channel(p, q, c.h)),
            to_byte(hue_to_channel(p, q, c.h - 1.0f / 3))};
}

QColor to_qcolor(const Hsla& c) {
    const auto [r, g, b] = hsla_to_bytes(c);
    QColor out(r, g, b);
    out.setAlphaF(std::clamp(c.a, 0.0f, 1.0f));
    return out;
}

}  // namespace korvid
