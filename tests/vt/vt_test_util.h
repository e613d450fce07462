/*
 * Bytes given to feed() go through the parser into the emulator, which reports to the recorder and
 * sends its answers to a sink that appends them to one string. Tests then read the screen back as
 * plain text. Nothing here clears the recorded events or replies, so a test that wants one step's
 * effect compares with an earlier count.
 */
#pragma once
// A small fixture: an emulator, its parser and a listener that records events.

#include <optional>
#include <string>
#include <vector>

#include "vt/dump.h"
#include "vt/emulator.h"
#include "vt/parser.h"

namespace vt::testing {

struct Recorder : Listener {
    std::vector<std::optional<std::string>> titles;
    int bells = 0;
    std::vector<std::string> clipboard;
    int wakeups = 0;
    void on_title(const std::optional<std::string_view>& t) override {
        titles.push_back(t ? std::optional<std::string>(std::string(*t)) : std::nullopt);
    }
    void on_bell() override { ++bells; }
    void on_clipboard_store(std::string_view text) override { clipboard.emplace_back(text); }
    void on_wakeup() override { ++wakeups; }
};

struct Term {
    // Declared before emu, which is given its address: members are built in this order and
    // destroyed in reverse.
    Recorder events;
    Emulator emu;
    Parser parser;
    std::string replies;

    explicit Term(uint32_t cols = 10, uint32_t rows = 4, Config config = {})
        : emu(cols, rows, &events, std::move(config)) {
        // The sink captures this, so a copied Term's emulator could still append to the first
        // one's replies.
        emu.set_reply_sink([this](std::string_view b) { replies.append(b); });
    }
    Term& feed(std::string_view bytes) {
        parser.advance(emu, bytes);
        return *this;
    }
    std::string screen() const { return screen_text(emu); }
    std::string all() const { return screen_text(emu, true); }
    std::string line(int32_t l) const { return line_text(emu, l); }
    Point cursor() const { return emu.cursor().point; }
};

// Joins lines with '\n'.
inline std::string lines(std::initializer_list<const char*> rows) {
    std::string out;
    bool first = true;
    for (const char* r : rows) {
        if (!first) out.push_back('\n');
        out += r;
        first = false;
    }
    return out;
}

}  // namespace vt::testing
