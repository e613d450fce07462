#pragma once
// Finds where a synchronized update ends in held output: CSI ? 2026 l, RIS
// (ESC c), or leaving the alternate screen (CSI ? 1049 l / 1047 l / 47 l).

#include <cstddef>
#include <cstdint>
#include <string>

namespace vt {

class SyncScanner {
public:
    // Scans until an end is found; returns how many bytes it consumed (up to and
    // including the end, or all of them).
    size_t scan(const uint8_t* s, size_t n);
    bool finished() const { return finished_; }
    void reset() {
        state_ = 0;
        finished_ = false;
        buf_.clear();
    }

private:
    bool ends_update(char final) const;
    uint8_t state_ = 0;  // 0 ground, 1 after ESC, 2 inside CSI
    bool finished_ = false;
    std::string buf_;  // parameter and intermediate bytes of the CSI being read
};

}  // namespace vt
