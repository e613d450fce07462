#pragma once
// A Terminal with its event channel, for tests that feed it bytes and read the grid.

#include <string>
#include <vector>

#include "terminal-view/emulator/terminal.h"

namespace korvid::testing {

struct TerminalFixture {
    explicit TerminalFixture(uint32_t cols = 20, uint32_t rows = 5, size_t scrollback = 1000)
        : channel(make_terminal_event_channel()),
          terminal(cols, rows, TerminalListener(channel.first), scrollback, 0, false) {}
    TerminalFixture(uint32_t cols, uint32_t rows, std::string_view bytes) : TerminalFixture(cols, rows, 100) {
        terminal.process(bytes);
    }

    // The grid, for reads made while nothing else runs.
    const vt::Emulator& grid() const { return terminal.term()->emulator; }

    template <typename F>
    auto locked(F f) {
        std::lock_guard lock(terminal.term()->mutex);
        return f(terminal.term()->emulator);
    }

    std::vector<TerminalEvent> events_without_wakeups() {
        std::vector<TerminalEvent> out;
        for (auto& e : channel.second.drain()) {
            if (e.kind != TerminalEvent::Kind::Wakeup) out.push_back(std::move(e));
        }
        return out;
    }

    // The ASCII text of one line without trailing blanks.
    std::string row_text(int32_t line) {
        std::vector<vt::Cell> cells;
        locked([&](vt::Emulator& e) {
            e.read_line(line, cells);
            return 0;
        });
        std::string out;
        for (const auto& c : cells) out += c.ch == 0 ? ' ' : char(c.ch);
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    }

    std::pair<TerminalEventSender, TerminalEventReceiver> channel;
    Terminal terminal;
};

}  // namespace korvid::testing
