// A starting child lets none of korvid's descriptors reach its program, also where the
// kernel refuses close_range (before Linux 5.9, or a sandbox that filters it) and where
// /proc cannot be listed either.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>

#include "refused_calls.h"
#include "terminal-view/pty/child_setup.h"

using namespace korvid;

namespace {

struct Case {
    const char* what;
    std::initializer_list<long> refused;
    int err;
};

// Descriptors the child has open when it closes from 3 up, and the bound it is given.
constexpr int kLow = 3, kMiddle = 57, kHigh = 900, kBound = 1000;

// In a child: refuses the calls, opens the descriptors, closes (or marks) from 3 up and
// says in its exit status what was left as it should not be: 0 when all went right.
int run_in_child(const Case& c, bool at_exec) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open("/dev/null", O_RDONLY);
        if (fd != kLow && ::dup2(fd, kLow) != kLow) ::_exit(101);
        if (::dup2(kLow, kMiddle) != kMiddle || ::dup2(kLow, kHigh) != kHigh) ::_exit(102);
        if (c.refused.size() > 0 && !korvid::testing::refuse_system_calls(c.refused, c.err)) ::_exit(100);
        child_setup::close_descriptors_from(3, kBound, at_exec);
        int wrong = 0;
        int bit = 1;
        for (int n : {kLow, kMiddle, kHigh}) {
            const int flags = ::fcntl(n, F_GETFD);
            const bool right = at_exec ? flags >= 0 && (flags & FD_CLOEXEC) : flags < 0 && errno == EBADF;
            if (!right) wrong |= bit;
            bit <<= 1;
        }
        // Below the first number nothing changes.
        const int below = ::fcntl(2, F_GETFD);
        if (below < 0 || (below & FD_CLOEXEC)) wrong |= 8;
        ::_exit(wrong);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

TEST(ChildSetup, ClosesEveryDescriptorFromTheFirstUpWhateverTheKernelRefuses) {
    struct rlimit rl {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &rl), 0);
    if (rl.rlim_cur <= rlim_t(kHigh)) GTEST_SKIP() << "the soft limit of open files is below " << kHigh;
    ASSERT_EQ(::fcntl(2, F_GETFD) & FD_CLOEXEC, 0) << "standard error must be open and inherited";
    const Case cases[] = {
        {"nothing refused", {}, 0},
        {"close_range missing", {SYS_close_range}, ENOSYS},
        {"close_range not permitted", {SYS_close_range}, EPERM},
        {"close_range and directory listing refused", {SYS_close_range, SYS_getdents64}, ENOSYS},
        {"close_range and /proc refused", {SYS_close_range, SYS_openat, SYS_open}, EPERM},
    };
    for (const Case& c : cases) {
        for (bool at_exec : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (at_exec ? ", marked for exec" : ", closed"));
            // 1, 2 and 4: the descriptors 3, 57 and 900 left as they were; 8: standard error touched.
            EXPECT_EQ(run_in_child(c, at_exec), 0);
        }
    }
}

}  // namespace
