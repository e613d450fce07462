/*
 * Decodes Base64 by collecting six bits per character in an accumulator and emitting a byte
 * whenever eight are ready, giving up on the first invalid character.
 */
#include "vt/base64.h"

namespace vt {

std::optional<std::string> base64_decode(std::string_view in) {
    std::string out;
    out.reserve(in.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    size_t pad = 0;
    for (char ch : in) {
        int v;
        if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
        else if (ch == '+') v = 62;
        else if (ch == '/') v = 63;
        else if (ch == '=') {
            ++pad;
            continue;
        } else return std::nullopt;
        if (pad > 0) return std::nullopt;  // data after padding
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        // For "TQ==", T and Q give 12 bits with the value 1232; shifting by the 4 left over yields
        // 77, the letter M, and those 4 bits are dropped.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

}  // namespace vt
