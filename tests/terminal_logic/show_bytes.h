#pragma once
// Bytes a terminal sends, readable in a test's failure message.

#include <cstdio>
#include <optional>
#include <string>

namespace korvid::testing {

// `bytes` with every control byte and every byte past ASCII written as \xNN; "<none>" for
// no bytes at all.
inline std::string show(const std::optional<std::string>& bytes) {
    if (!bytes) return "<none>";
    std::string out;
    for (unsigned char c : *bytes) {
        if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out;
}

}  // namespace korvid::testing
