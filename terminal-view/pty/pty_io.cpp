#include "terminal-view/pty/pty_io.h"

#include <pthread.h>

#include <chrono>
#include <system_error>
#include <thread>

namespace korvid {

namespace {

// While output streams, reads are gathered before they go to the output thread: a
// program that writes line by line makes a read per line, and waking the output thread
// for each costs more than parsing them. Output counts as streaming when a read comes
// within stream_hold of the one before; a batch then goes once it holds pty_read_chunk
// bytes or once stream_hold has passed since its first read. The first read after a
// pause (an echoed key, a prompt) goes at once.
constexpr std::chrono::microseconds stream_hold{1000};

void read_loop(PtyReader& reader, ChunkChannel& channel) {
    char buf[pty_read_chunk];
    std::string batch;
    std::chrono::steady_clock::time_point last_read{};  // long ago
    std::chrono::steady_clock::time_point send_by;
    for (;;) {
        // A batch never grows past pty_read_chunk: a streaming one is allocated once.
        const ssize_t n = batch.empty() ? reader.read(buf, sizeof buf)
                                        : reader.read(buf, pty_read_chunk - batch.size(), send_by);
        if (n > 0) {
            const auto now = std::chrono::steady_clock::now();
            const bool streaming = now - last_read < stream_hold;
            last_read = now;
            if (batch.empty()) send_by = now + stream_hold;
            if (streaming) batch.reserve(pty_read_chunk);  // a read after a pause goes alone
            batch.append(buf, size_t(n));
            if (streaming && batch.size() < pty_read_chunk && now < send_by) continue;
        } else if (n != PtyReader::timed_out) {
            break;
        }
        if (!channel.send(std::move(batch))) return;
        batch = std::string();
    }
    if (!batch.empty()) channel.send(std::move(batch));
}

}  // namespace

Status start_pty_reader(PtyReader reader, std::shared_ptr<ChunkChannel> channel) {
    try {
        std::thread([reader = std::move(reader), channel]() mutable {
            pthread_setname_np(pthread_self(), "korvid-pty");
            read_loop(reader, *channel);
            channel->close_sender();
        }).detach();
    } catch (const std::system_error& e) {
        // The reader went with the thread that never ran; the receiver sees the end.
        channel->close_sender();
        return Error(std::string("could not start the terminal's reader thread: ") + e.code().message());
    }
    return {};
}

PtyWriteQueue::PtyWriteQueue(PtyWriter writer, QObject* parent)
    : QObject(parent), writer_(std::move(writer)), notifier_(writer_.fd(), QSocketNotifier::Write) {
    notifier_.setEnabled(false);
    connect(&notifier_, &QSocketNotifier::activated, this, &PtyWriteQueue::drain);
}

void PtyWriteQueue::write(std::string_view bytes) {
    if (failed_ || bytes.empty()) return;
    if (queue_.empty()) {
        ssize_t n = writer_.write_some(bytes.data(), bytes.size());
        if (n < 0) {
            failed_ = true;
            return;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
        if (bytes.empty()) return;
    }
    queue_.emplace_back(bytes);
    pending_bytes_ += bytes.size();
    notifier_.setEnabled(true);
}

void PtyWriteQueue::abandon() {
    failed_ = true;
    queue_.clear();
    pending_bytes_ = 0;
    head_offset_ = 0;
    notifier_.setEnabled(false);
}

void PtyWriteQueue::drain() {
    while (!queue_.empty()) {
        const std::string& head = queue_.front();
        ssize_t n = writer_.write_some(head.data() + head_offset_, head.size() - head_offset_);
        if (n < 0) {
            abandon();
            return;
        }
        if (n == 0) return;  // full: wait for the next writable notice
        head_offset_ += static_cast<size_t>(n);
        pending_bytes_ -= static_cast<size_t>(n);
        if (head_offset_ == head.size()) {
            queue_.pop_front();
            head_offset_ = 0;
        }
    }
    notifier_.setEnabled(false);
}

}  // namespace korvid
