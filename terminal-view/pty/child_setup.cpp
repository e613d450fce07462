#include "terminal-view/pty/child_setup.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>

namespace korvid::child_setup {

namespace {

// The mask goes straight to the kernel: the C library's sigprocmask leaves its
// own two signals (thread cancellation, set-id broadcast) unblocked.
KORVID_CHILD_CODE void set_mask(const SignalMask* mask, SignalMask* old) {
    ::syscall(SYS_rt_sigprocmask, long(SIG_SETMASK), mask, old, std::size_t((_NSIG - 1) / 8));
}

}  // namespace

SignalMask block_all_signals() {
    SignalMask all, old;
    for (auto& word : all.bits) word = ~std::uint64_t(0);
    set_mask(&all, &old);
    return old;
}

void restore_signals(const SignalMask& mask) {
    set_mask(&mask, nullptr);
}

namespace {

// One descriptor closed, or marked to close at exec.
KORVID_CHILD_CODE void close_one(int fd, bool at_exec) {
    if (at_exec)
        ::syscall(SYS_fcntl, fd, F_SETFD, FD_CLOEXEC);
    else
        ::syscall(SYS_close, fd);
}

// The numbers read from a directory entry's name; -1 for "." and "..".
KORVID_CHILD_CODE int descriptor_number(const char* name) {
    int n = 0;
    if (!*name) return -1;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9' || n > (1 << 27)) return -1;
        n = n * 10 + (*name - '0');
    }
    return n;
}

// The open descriptors from `first` up, as /proc/self/fd lists them. False when the
// list cannot be read; what was handled until then stays handled. Entries are listed
// in the order of their numbers and the position is a number too, so closing the ones
// already read leaves the rest of the list as it was.
KORVID_CHILD_CODE bool close_listed_descriptors(int first, bool at_exec) {
    const long dir = ::syscall(SYS_openat, AT_FDCWD, "/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    alignas(8) char buf[4096];
    bool read_all = false;
    for (;;) {
        const long n = ::syscall(SYS_getdents64, dir, buf, sizeof buf);
        if (n == 0) {
            read_all = true;
            break;
        }
        if (n < 0) break;
        for (long at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buf + at);
            const int fd = descriptor_number(entry->d_name);
            if (fd >= first && fd != dir) close_one(fd, at_exec);
            at += entry->d_reclen;
        }
    }
    ::syscall(SYS_close, dir);
    return read_all;
}

}  // namespace

KORVID_CHILD_CODE void close_descriptors_from(int first, int bound, bool at_exec) {
    const unsigned flags = at_exec ? CLOSE_RANGE_CLOEXEC : 0U;
    if (::syscall(SYS_close_range, unsigned(first), ~0U, flags) == 0) return;
    if (close_listed_descriptors(first, at_exec)) return;
    for (int fd = first; fd < bound; ++fd) close_one(fd, at_exec);
}

KORVID_CHILD_CODE void reset_signals() {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    // The C library refuses its own two signals; a handler goes at exec anyway, and
    // it never ignores them.
    for (int sig = 1; sig < _NSIG; ++sig) ::sigaction(sig, &dfl, nullptr);
    const SignalMask none;
    set_mask(&none, nullptr);
}

}  // namespace korvid::child_setup
