#include "model/settings.h"

#include <algorithm>
#include <cmath>

namespace korvid {

namespace {

// A value that is not a number (from a bad computation, never from the file)
// falls back to the default rather than staying NaN forever.
double clamp_finite(double value, double lo, double hi, double fallback) {
    if (std::isnan(value)) return fallback;
    return std::clamp(value, lo, hi);
}

}  // namespace

std::string cut_utf8_bytes(std::string text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    std::size_t end = max_bytes;
    // Step back over continuation bytes (10xxxxxx) so no character is split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

Settings Settings::normalize(Settings s) {
    if (s.version == 0 || s.version == 1) s.terminal.option_as_meta = false;
    s.version = kCurrentVersion;

    const TerminalSettings defaults;
    auto& t = s.terminal;
    t.font_size = clamp_finite(t.font_size, kMinFontSize, kMaxFontSize, defaults.font_size);
    t.line_height = clamp_finite(t.line_height, kMinLineHeight, kMaxLineHeight, defaults.line_height);
    t.scrollback = std::clamp(t.scrollback, kMinScrollback, kMaxScrollback);
    t.custom_font_family = cut_utf8_bytes(std::move(t.custom_font_family), kCustomFontFamilyMaxBytes);
    t.shell = cut_utf8_bytes(std::move(t.shell), kShellMaxBytes);
    t.start_directory = cut_utf8_bytes(std::move(t.start_directory), kStartDirectoryMaxBytes);

    auto& interval = s.resources.interval_ms;
    if (interval != 1000 && interval != 2000 && interval != 5000) interval = ResourceSettings{}.interval_ms;
    return s;
}

}  // namespace korvid
