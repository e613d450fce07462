/*
 * Carries a terminal's bytes both ways. A detached thread blocks on the PTY's output and hands
 * each read to the channel until the output ends or the receiver goes. Input is written straight
 * to the descriptor while nothing waits; what it does not take is queued and drained when Qt
 * reports it writable.
 */
#include "terminal-view/pty_io.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace korvid {

void start_pty_reader(PtyReader reader, std::shared_ptr<ChunkChannel> channel) {
    try {
        std::thread([reader = std::move(reader), channel]() mutable {
            pthread_setname_np(pthread_self(), "korvid-pty");
            char buf[pty_read_chunk];
            for (;;) {
                ssize_t n = reader.read(buf, sizeof buf);
                // 0 is the end of output or a stop, a negative count a read error; each ends the
                // loop, and the channel is then closed.
                if (n <= 0) break;
                if (!channel->send(std::string(buf, static_cast<size_t>(n)))) break;
            }
            channel->close_sender();
        }).detach();
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "could not start the terminal reader thread: %s\n", e.what());
        std::abort();
    }
}

PtyWriteQueue::PtyWriteQueue(PtyWriter writer, QObject* parent)
    : QObject(parent), writer_(std::move(writer)), notifier_(writer_.fd(), QSocketNotifier::Write) {
    // An idle PTY is nearly always writable and would keep waking the event loop, so the notifier
    // is on only while bytes wait.
    notifier_.setEnabled(false);
    connect(&notifier_, &QSocketNotifier::activated, this, &PtyWriteQueue::drain);
}

void PtyWriteQueue::write(std::string_view bytes) {
    if (failed_ || bytes.empty()) return;
    // With bytes already queued, a direct write would overtake them.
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
        // If 4 of 10 bytes are taken, the string stays at the front and the next write starts at
        // byte 4.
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
