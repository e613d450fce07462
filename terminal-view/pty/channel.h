#pragma once
// A bounded single-consumer channel of output chunks between the PTY reader
// thread and the view's output thread.
//
// A full channel makes the sender wait, so the kernel holds back the program
// that writes (back-pressure) instead of memory growing while the parser
// catches up. An empty channel makes the receiver wait in recv().
//
// A channel may merge a chunk into the one queued before it, up to a size: the
// receiver then takes fewer, larger chunks (fewer lock round trips and parser
// calls) and small reads do not fill the channel's slots.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace korvid {

class ChunkChannel {
public:
    // A few hundred 4 KiB chunks: about a megabyte in flight per terminal.
    static constexpr size_t default_capacity = 256;

    // capacity: chunks queued at most. merge_up_to: a chunk sent while the last
    // queued one is smaller than this is appended to it as long as the result
    // stays within this size (0: never merge).
    explicit ChunkChannel(size_t capacity = default_capacity, size_t merge_up_to = 0)
        : capacity_(capacity ? capacity : 1), merge_up_to_(merge_up_to) {}

    // Waits while the channel is full. False when the receiver is gone (the chunk is dropped).
    bool send(std::string chunk);
    // The sender is done: the receiver sees the end once the queue is empty.
    void close_sender();
    // The receiver is gone: a waiting or later send fails, a waiting recv ends.
    void close_receiver();

    // Waits for the next chunk. None once the sender has closed and every chunk has
    // been taken, or when the receiver is closed.
    std::optional<std::string> recv();
    // Takes the next chunk without waiting.
    std::optional<std::string> try_recv();
    // True when the sender has closed and every chunk has been taken.
    bool finished() const;

    size_t capacity() const { return capacity_; }
    size_t size() const;

private:
    const size_t capacity_;
    const size_t merge_up_to_;
    mutable std::mutex mutex_;
    std::condition_variable not_full_;
    std::condition_variable not_empty_;
    std::deque<std::string> queue_;
    bool sender_closed_ = false;
    bool receiver_closed_ = false;
};

}  // namespace korvid
