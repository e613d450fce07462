#pragma once
// Pseudo-terminals: open one, start a program on it, read its output on a
// thread of its own, write to it without ever blocking, resize it.
//
// The master side is non-blocking and one descriptor: the PTY, its reader and
// its writer share it, and it is closed when the last of them goes. The reader
// waits in poll() and can be woken to stop; the writer never blocks the UI thread
// (PtyWriteQueue keeps what the PTY cannot take yet). A running PTY thus holds
// two descriptors: the master and the reader's stop event.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "terminal-view/pty/process.h"
#include "terminal-view/pty/unique_fd.h"

namespace korvid {

struct PtySize {
    uint16_t rows = 24;
    uint16_t cols = 80;
    uint16_t pixel_width = 0;
    uint16_t pixel_height = 0;
};

// What to start on a PTY. program is a path or a bare name looked up in the
// PATH of env (else of this process).
struct Command {
    std::string program;
    std::vector<std::string> args;  // after argv[0], which is the program text
    std::vector<std::pair<std::string, std::string>> env;  // the whole environment, in order
    std::string cwd;  // empty: this process's folder
    // The soft limit of open files the program starts with (the hard limit stays);
    // none: this process's own.
    std::optional<uint64_t> open_files_limit;

    // A command whose environment is a copy of this process's.
    static Command with_own_environment(std::string program, std::vector<std::string> args = {});
    void set_env(const std::string& name, std::string value);
    void remove_env(const std::string& name);
    const std::string* find_env(const std::string& name) const;
};

// A handle that stops a blocked PtyReader::read from another thread.
class PtyReadStopper {
public:
    void stop() const;

private:
    friend class PtyReader;
    std::shared_ptr<UniqueFd> event_;
};

// The reading end of the PTY output, for one thread.
class PtyReader {
public:
    PtyReader(UniqueFd fd, std::shared_ptr<UniqueFd> stop_event);
    // Reads from a descriptor shared with others (the PTY master).
    PtyReader(std::shared_ptr<const UniqueFd> fd, std::shared_ptr<UniqueFd> stop_event);
    // Waits for output and reads up to size bytes. Returns the count, 0 at the
    // end of output or after stop(), -1 on a read error (errno set). With a
    // deadline it waits at most until then: timed_out when no output came.
    static constexpr ssize_t timed_out = -2;
    ssize_t read(char* buf, size_t size,
                 std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);
    PtyReadStopper stopper() const;

private:
    std::shared_ptr<const UniqueFd> fd_;
    std::shared_ptr<UniqueFd> stop_event_;
};

// The writing end of the PTY input: a non-blocking descriptor.
class PtyWriter {
public:
    explicit PtyWriter(UniqueFd fd) : fd_(std::make_shared<const UniqueFd>(std::move(fd))) {}
    // Writes to a descriptor shared with others (the PTY master).
    explicit PtyWriter(std::shared_ptr<const UniqueFd> fd) : fd_(std::move(fd)) {}
    int fd() const { return fd_->get(); }
    // Writes what the PTY takes now: the count, 0 when it is full, -1 on an error.
    ssize_t write_some(const char* data, size_t size);

private:
    std::shared_ptr<const UniqueFd> fd_;
};

class Pty {
public:
    static Result<Pty> open(PtySize size);

    // Starts the command on the slave side: a new session with the slave as its
    // controlling terminal and standard streams, signals reset, every other
    // descriptor closed. A missing working folder falls back to HOME, then "/".
    // Nothing of this process is copied: the child shares its memory until the
    // exec, so a start costs the same however large korvid has grown. Returns once
    // the program runs, or with the error that kept it from starting.
    Result<ChildProcess> spawn(const Command& command);
    // The reader and the writer use the master itself, no duplicate of it; the
    // reader brings its stop event (one descriptor).
    Result<PtyReader> clone_reader();
    Result<PtyWriter> take_writer();
    // Closes our copy of the slave, so the output ends when the last program
    // using the terminal has gone.
    void release_slave() { slave_.reset(); }
    Status resize(PtySize size);
    int master_fd() const { return master_->get(); }

private:
    std::shared_ptr<const UniqueFd> master_;
    UniqueFd slave_;
    bool writer_taken_ = false;
};

// True when `path` names an executable regular file (symbolic links followed).
bool is_executable_file(const std::string& path);

// Finds a program the way a shell would: a text with "/" as it is, else the
// first executable file of that name in the colon-separated path list.
Result<std::string> find_program(const std::string& program, const std::string& path_list);

}  // namespace korvid
