/*
 * Makes random ids with a short prefix, and new workspace and pane records that carry them.
 * Nothing here compares an id with those already in use; a caller that needs that must check, as
 * unused_id does.
 */
#include "state/ids.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace korvid {

namespace {

// splitmix64: small, fast, well spread; one state per thread.
class IdGenerator {
public:
    IdGenerator() {
        const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        const auto thread = static_cast<std::uint64_t>(std::hash<std::thread::id>{}(std::this_thread::get_id()));
        // Mixing in the thread's hash gives threads that start on the same clock tick different
        // sequences.
        state_ = now ^ (thread * 0x9E3779B97F4A7C15ULL);
    }
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_;
};

}  // namespace

std::string new_id(std::string_view prefix) {
    thread_local IdGenerator generator;
    const auto high = static_cast<std::uint32_t>(generator.next() >> 32);
    const auto low = static_cast<std::uint16_t>(generator.next() >> 48);
    // At most 8 and 4 hex digits plus the terminator, 13 bytes, so 16 suffice. There is no zero
    // padding: 0x1a and 0x3 give "1a3", so the length varies.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x%x", static_cast<unsigned>(high), static_cast<unsigned>(low));
    return std::string(prefix) + buf;
}

PaneColor auto_pane_color(const std::vector<Pane>& panes) {
    std::array<bool, kPaneColorCount> used{};
    for (const auto& p : panes)
        if (p.color) used[static_cast<std::size_t>(*p.color)] = true;
    for (std::size_t i = 0; i < used.size(); ++i)
        if (!used[i]) return static_cast<PaneColor>(i);
    // Reached only when each colour is in use; the pane count then picks one in turn, so
    // kPaneColorCount + 1 panes give index 1.
    return static_cast<PaneColor>(panes.size() % kPaneColorCount);
}

Workspace new_workspace_record(std::string name, std::string window_id) {
    Workspace w;
    w.id = new_id("w");
    w.name = std::move(name);
    w.window_id = std::move(window_id);
    return w;
}

Pane new_pane_record(bool auto_color, const std::vector<Pane>& panes) {
    Pane p;
    if (auto_color) p.color = auto_pane_color(panes);
    p.id = new_id("p");
    return p;
}

}  // namespace korvid
