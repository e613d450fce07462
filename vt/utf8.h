#pragma once
// UTF-8 decoding and encoding.

#include <cstdint>
#include <string>
#include <string_view>

namespace vt {

// Incremental decoder: feed bytes one by one; each invalid sequence yields U+FFFD once.
class Utf8Decoder {
public:
    static constexpr char32_t NONE = 0xFFFFFFFF;
    static constexpr char32_t REPLACEMENT = 0xFFFD;
    // Returns a code point, NONE while a sequence is incomplete. `again` is set when
    // the byte ended an invalid sequence and must be fed once more.
    char32_t feed(uint8_t byte, bool& again);
    bool pending() const { return need_ != 0; }
    void reset() { need_ = 0; }

private:
    char32_t cp_ = 0;
    uint8_t need_ = 0;
    uint8_t lower_ = 0x80, upper_ = 0xBF;
};

void append_utf8(std::string& out, char32_t c);
std::string to_utf8(std::u32string_view s);
std::u32string decode_utf8(std::string_view s);
// Text with control characters (C0, DEL, C1) removed, cut to at most max_bytes at a character boundary.
std::string strip_controls(std::string_view s, size_t max_bytes);

}  // namespace vt
