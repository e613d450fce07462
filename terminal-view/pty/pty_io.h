#pragma once
// The two byte streams of a running terminal: the reader thread that moves PTY
// output into a ChunkChannel, and the write queue that feeds the PTY input from
// the UI thread without blocking it.

#include <QObject>
#include <QSocketNotifier>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "core/error.h"
#include "terminal-view/pty/channel.h"
#include "terminal-view/pty/pty.h"

namespace korvid {

// At most this many bytes per read and per batch of reads. Large reads take what a
// fast writer left in the PTY in one system call; the channel merges small chunks up
// to this size.
constexpr size_t pty_read_chunk = 65536;

// Starts the detached reader thread: reads up to pty_read_chunk bytes at a time and
// sends them as chunks (while output streams, the reads of up to a millisecond in
// one); ends at the end of the output, on a read error, when stopped through the
// reader's stopper, or when the receiver is gone. It then closes the sending side.
// When no thread can be started the reader is closed, the sending side too, and
// the error says why.
Status start_pty_reader(PtyReader reader, std::shared_ptr<ChunkChannel> channel);

// Writes bytes to the PTY in order, never blocking: what the PTY cannot take at
// once waits in a queue that is drained as soon as the descriptor is writable.
// Nothing is dropped while the PTY lives; once writing fails (the program has
// gone) the queue is emptied and later writes are discarded. UI thread only.
class PtyWriteQueue : public QObject {
    Q_OBJECT
public:
    explicit PtyWriteQueue(PtyWriter writer, QObject* parent = nullptr);

    void write(std::string_view bytes);
    // The program has gone (its output ended): drop what waits and discard
    // later writes. A full PTY whose program has gone never becomes writable.
    void abandon();
    // Bytes waiting for the PTY.
    size_t pending() const { return pending_bytes_; }
    bool failed() const { return failed_; }

private:
    void drain();

    PtyWriter writer_;
    QSocketNotifier notifier_;
    std::deque<std::string> queue_;
    size_t head_offset_ = 0;  // bytes of queue_.front() already written
    size_t pending_bytes_ = 0;
    bool failed_ = false;
};

}  // namespace korvid
