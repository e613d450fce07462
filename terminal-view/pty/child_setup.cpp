#include "terminal-view/pty/child_setup.h"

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
