#include "core/number_text.h"

#include <charconv>

namespace korvid {

std::string fixed_text(double value, int decimals) {
    // std::to_chars never looks at the locale; 350 characters hold any double in fixed form.
    char buf[400];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return {};
    return std::string(buf, end);
}

}  // namespace korvid
