// What korvid puts right about the process it was started as: closed standard streams
// get /dev/null, an ignored SIGCHLD its default back, so that exit statuses are seen.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <string>
#include <thread>

#include "shell/process_start.h"
#include "terminal-view/pty/pty.h"

namespace korvid {
namespace {

std::string target_of(int fd) {
    char buf[PATH_MAX] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    return n < 0 ? std::string() : std::string(buf, std::size_t(n));
}

// In a child with the standard streams of `closed` (bits 1, 2, 4 for 0, 1, 2) closed:
// after the fill each of 0, 1 and 2 is open, the closed ones on /dev/null, the others
// as they were; the next descriptor opened is above them. The exit status says what went wrong.
int fill_in_child(int closed) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const std::string kept[3] = {target_of(0), target_of(1), target_of(2)};
        for (int fd = 0; fd < 3; ++fd)
            if (closed & (1 << fd)) ::close(fd);
        fill_closed_standard_streams();
        int wrong = 0;
        for (int fd = 0; fd < 3; ++fd) {
            const std::string want = closed & (1 << fd) ? "/dev/null" : kept[fd];
            if (target_of(fd) != want) wrong |= 1 << fd;
        }
        // No standard number is left for the next descriptor to take.
        if (::open("/dev/null", O_RDONLY) < 3) wrong |= 8;
        // Both ends of the /dev/null on 0 work: it is open for reading and writing.
        if (closed & 1) {
            char byte;
            if (::read(0, &byte, 1) != 0 || ::write(0, "x", 1) != 1) wrong |= 16;
        }
        ::_exit(wrong);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(ProcessStart, ClosedStandardStreamsGetDevNull) {
    for (int closed = 0; closed < 8; ++closed) {
        SCOPED_TRACE("closed: " + std::to_string(closed));
        EXPECT_EQ(fill_in_child(closed), 0);
    }
}

// The status of a program that exits with 3, as a pane's shell would.
std::optional<int> status_of_exit_3() {
    auto pty = Pty::open({});
    if (!pty) return std::nullopt;
    auto child = pty->spawn(Command::with_own_environment("/bin/sh", {"-c", "exit 3"}));
    if (!child) return std::nullopt;
    while (!child->try_wait()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::optional<int> st = child->wait_status();
    if (!st || !WIFEXITED(*st)) return std::nullopt;
    return WEXITSTATUS(*st);
}

TEST(ProcessStart, AnIgnoredChildSignalIsSetBackSoThatExitStatusesAreSeen) {
    struct sigaction ignore {
    }, saved{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &saved), 0);
    // Ignored, the kernel reaps every child by itself: no status is left to be read.
    const std::optional<int> lost = status_of_exit_3();
    restore_child_signal();
    struct sigaction now {};
    ::sigaction(SIGCHLD, nullptr, &now);
    const std::optional<int> seen = status_of_exit_3();
    ::sigaction(SIGCHLD, &saved, nullptr);
    EXPECT_EQ(lost, std::nullopt) << "the premise: an ignored SIGCHLD loses the status";
    EXPECT_EQ(now.sa_handler, SIG_DFL);
    EXPECT_EQ(seen, 3);
}

}  // namespace
}  // namespace korvid
