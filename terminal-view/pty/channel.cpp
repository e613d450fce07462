/*
 * Hands string chunks from a sender to a receiver through one mutex-guarded queue, with a
 * condition variable for each direction of waiting. The close calls set flags that those waits
 * also test, so neither side sleeps on after the other has gone.
 */
#include "terminal-view/pty/channel.h"

namespace korvid {

bool ChunkChannel::send(std::string chunk) {
    std::unique_lock lock(mutex_);
    // Merging takes no new slot, so it succeeds without waiting even when the queue is full. With
    // a limit of 100, 60 queued bytes accept 40 more but not 41.
    if (!receiver_closed_ && !queue_.empty() && queue_.back().size() + chunk.size() <= merge_up_to_) {
        queue_.back().append(chunk);
        not_empty_.notify_one();
        return true;
    }
    not_full_.wait(lock, [&] { return receiver_closed_ || queue_.size() < capacity_; });
    if (receiver_closed_) return false;
    queue_.push_back(std::move(chunk));
    not_empty_.notify_one();
    return true;
}

void ChunkChannel::close_sender() {
    std::lock_guard lock(mutex_);
    sender_closed_ = true;
    not_empty_.notify_all();
}

void ChunkChannel::close_receiver() {
    {
        std::lock_guard lock(mutex_);
        receiver_closed_ = true;
        queue_.clear();
    }
    not_full_.notify_all();
    not_empty_.notify_all();
}

std::optional<std::string> ChunkChannel::recv() {
    std::optional<std::string> out;
    {
        std::unique_lock lock(mutex_);
        not_empty_.wait(lock, [&] { return !queue_.empty() || sender_closed_ || receiver_closed_; });
        // Chunks queued before close_sender are still delivered, while a closed receiver ends at
        // once.
        if (receiver_closed_ || queue_.empty()) return std::nullopt;
        out = std::move(queue_.front());
        queue_.pop_front();
    }
    // Notified after unlocking, so the woken sender does not block on a mutex still held here.
    not_full_.notify_one();
    return out;
}

std::optional<std::string> ChunkChannel::try_recv() {
    std::optional<std::string> out;
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return std::nullopt;
        out = std::move(queue_.front());
        queue_.pop_front();
    }
    not_full_.notify_one();
    return out;
}

bool ChunkChannel::finished() const {
    std::lock_guard lock(mutex_);
    return sender_closed_ && queue_.empty();
}

size_t ChunkChannel::size() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

}  // namespace korvid
