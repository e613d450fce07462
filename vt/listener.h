#pragma once
// How the engine talks outward: events to a listener, reply bytes to a sink.

#include <functional>
#include <optional>
#include <string_view>

namespace vt {

class Listener {
public:
    virtual ~Listener() = default;
    // OSC 0/2 title (control characters stripped); nullopt when the title was reset (RIS, empty pop).
    virtual void on_title(const std::optional<std::string_view>& title) { (void)title; }
    virtual void on_bell() {}
    // OSC 52 set request (clipboard or primary selection), payload decoded.
    virtual void on_clipboard_store(std::string_view text) { (void)text; }
    // Raised once at the end of a parser run that changed what is shown.
    virtual void on_wakeup() {}
};

// Bytes the engine answers queries with (DA, DSR, CPR, DECRQM, colour and size
// queries); the view connects it to the PTY writer. An empty sink drops them.
using ReplySink = std::function<void(std::string_view bytes)>;

}  // namespace vt
