/*
 * Walks held bytes with a small state machine that survives between calls, so a sequence split
 * over two chunks is still recognised. scan() collects the parameters of a CSI and asks
 * ends_update() at its final byte. Once an end is found, finished() stays true until reset().
 */
#include "vt/sync_scanner.h"

namespace vt {
namespace {

// Longer CSI parameter strings cannot hold a mode list we look for.
constexpr size_t MAX_SCANNED_PARAMS = 64;

}  // namespace

bool SyncScanner::ends_update(char final) const {
    if (final != 'l' || buf_.empty() || buf_[0] != '?') return false;
    unsigned v = 0;
    bool digits = false;
    for (size_t i = 1; i <= buf_.size(); ++i) {
        // A ';' is supplied past the end so that the last number is tested too: ?25;2026 has its
        // 2026 checked at i = 8.
        char c = i < buf_.size() ? buf_[i] : ';';
        if (c >= '0' && c <= '9') {
            v = v * 10 + static_cast<unsigned>(c - '0');
            digits = true;
            // Stops long before the multiplication could overflow v.
            if (v > 100000) return false;
        } else if (c == ';') {
            if (digits && (v == 2026 || v == 1049 || v == 1047 || v == 47)) return true;
            v = 0;
            digits = false;
        } else {
            return false;
        }
    }
    return false;
}

size_t SyncScanner::scan(const uint8_t* s, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        uint8_t b = s[i];
        // ESC restarts recognition from any state, dropping an unfinished sequence.
        if (b == 0x1B) {
            state_ = 1;
            continue;
        }
        switch (state_) {
        case 1:
            if (b == 'c') {
                state_ = 0;
                finished_ = true;
                return i + 1;
            }
            if (b == '[') {
                state_ = 2;
                buf_.clear();
            } else {
                state_ = 0;
            }
            break;
        case 2:
            if (b >= 0x40 && b < 0x7F) {
                state_ = 0;
                if (ends_update(static_cast<char>(b))) {
                    finished_ = true;
                    return i + 1;
                }
            } else if (b >= 0x20 && b < 0x40) {
                if (buf_.size() < MAX_SCANNED_PARAMS) buf_.push_back(static_cast<char>(b));
            } else if (b >= 0x80 || b == 0x18 || b == 0x1A) {
                // CAN, SUB or a byte from 0x80 up aborts the sequence; other control bytes leave
                // it open.
                state_ = 0;
            }
            break;
        default: break;
        }
    }
    return n;
}

}  // namespace vt
