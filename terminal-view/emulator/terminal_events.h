#pragma once
// Events a terminal reports to its view, and the unbounded channel that carries them.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace korvid {

class TerminalEventSender;
class TerminalEventReceiver;

struct TerminalEvent {
    enum class Kind : uint8_t { Wakeup, Bell, Title, ClipboardStore, ClipboardLoad, Exit };
    Kind kind = Kind::Wakeup;
    std::string text;  // Title (empty when reset) and ClipboardStore only

    friend bool operator==(const TerminalEvent&, const TerminalEvent&) = default;
};

namespace detail {
struct TerminalEventQueue {
    std::mutex mutex;
    std::deque<TerminalEvent> events;
    std::function<void()> wake;
    bool receiver_alive = true;
};
}  // namespace detail

// Sending end; copies share one queue. Sends never block; once the receiver is gone
// they are discarded.
class TerminalEventSender {
public:
    void send(TerminalEvent event) const;

private:
    friend std::pair<TerminalEventSender, TerminalEventReceiver> make_terminal_event_channel();
    std::shared_ptr<detail::TerminalEventQueue> queue_;
};

// Receiving end, kept by the view. Dropping it closes the channel.
class TerminalEventReceiver {
public:
    TerminalEventReceiver(TerminalEventReceiver&&) noexcept = default;
    TerminalEventReceiver& operator=(TerminalEventReceiver&&) noexcept;
    ~TerminalEventReceiver();

    // Everything sent so far, oldest first.
    std::vector<TerminalEvent> drain();
    // Called when an event arrives in an empty queue, so a view can schedule one render per
    // batch of events. It runs on the sending thread with the channel locked: it must only
    // post work (a queued call), never drain or send.
    void set_wake(std::function<void()> wake);

private:
    friend std::pair<TerminalEventSender, TerminalEventReceiver> make_terminal_event_channel();
    TerminalEventReceiver() = default;
    void close();
    std::shared_ptr<detail::TerminalEventQueue> queue_;
};

std::pair<TerminalEventSender, TerminalEventReceiver> make_terminal_event_channel();

}  // namespace korvid
