/*
 * Carries events from any number of senders to one receiver through a shared queue guarded by its
 * mutex. A push into an empty queue runs the wake callback, and draining empties the queue so that
 * the next push runs it again. Closing the receiver marks the queue dead, and later sends drop
 * their events.
 */
#include "terminal-view/emulator/terminal_events.h"

namespace korvid {

void TerminalEventSender::send(TerminalEvent event) const {
    if (!queue_) return;
    std::lock_guard lock(queue_->mutex);
    if (!queue_->receiver_alive) return;
    // Taken before the push: three sends with no drain between them wake the view once.
    const bool was_empty = queue_->events.empty();
    queue_->events.push_back(std::move(event));
    // Under the lock, so that once the receiver is closed the callback never runs again.
    if (was_empty && queue_->wake) queue_->wake();
}

TerminalEventReceiver& TerminalEventReceiver::operator=(TerminalEventReceiver&& other) noexcept {
    if (this != &other) {
        // Closes the queue held so far, since its senders may outlive this assignment.
        close();
        queue_ = std::move(other.queue_);
    }
    return *this;
}

TerminalEventReceiver::~TerminalEventReceiver() {
    close();
}

void TerminalEventReceiver::close() {
    if (!queue_) return;
    std::lock_guard lock(queue_->mutex);
    queue_->receiver_alive = false;
    queue_->events.clear();
    queue_->wake = nullptr;
}

std::vector<TerminalEvent> TerminalEventReceiver::drain() {
    std::vector<TerminalEvent> out;
    if (!queue_) return out;
    std::lock_guard lock(queue_->mutex);
    out.assign(std::make_move_iterator(queue_->events.begin()),
               std::make_move_iterator(queue_->events.end()));
    queue_->events.clear();
    return out;
}

// Events already queued don't trigger the new callback; it first runs on a send that follows a
// drain.
void TerminalEventReceiver::set_wake(std::function<void()> wake) {
    if (!queue_) return;
    std::lock_guard lock(queue_->mutex);
    queue_->wake = std::move(wake);
}

std::pair<TerminalEventSender, TerminalEventReceiver> make_terminal_event_channel() {
    auto queue = std::make_shared<detail::TerminalEventQueue>();
    TerminalEventSender sender;
    sender.queue_ = queue;
    TerminalEventReceiver receiver;
    receiver.queue_ = std::move(queue);
    return {std::move(sender), std::move(receiver)};
}

}  // namespace korvid
