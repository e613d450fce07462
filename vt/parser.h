#pragma once
// Bytes -> emulator: UTF-8 decoding and the DEC-compatible escape-sequence
// state machine, plus the synchronized-update hold (CSI ? 2026 h .. l).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace vt {

class Emulator;
class ParserState;

class Parser {
public:
    // The hold buffer is reserved at this size when output is first held.
    static constexpr size_t SYNC_BUFFER_CAPACITY = 2 * 1024 * 1024;
    // Held plus incoming bytes reaching this ends the hold.
    static constexpr size_t SYNC_LIMIT = SYNC_BUFFER_CAPACITY - 1;

    Parser();
    ~Parser();
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    void advance(Emulator& emulator, std::string_view bytes);
    void advance(Emulator& emulator, const uint8_t* bytes, size_t length) {
        advance(emulator, std::string_view(reinterpret_cast<const char*>(bytes), length));
    }

    // A synchronized update is holding output.
    bool sync_pending() const;
    size_t sync_held_bytes() const;
    // Ends a pending update now and applies what it held (the view calls this
    // when an update is held too long).
    void flush_sync(Emulator& emulator);

private:
    std::unique_ptr<ParserState> state_;
};

}  // namespace vt
