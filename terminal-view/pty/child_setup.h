#pragma once
// What a child process does between its start and the exec of its program, and
// the one thing its parent does around the start, for code that starts programs
// from korvid while korvid's other threads run on. Everything here is
// async-signal-safe: no allocation, no locks, no stdio.

#include <csignal>
#include <cstdint>

// For code that runs in a child sharing korvid's memory: the sanitizers' checks
// would write their bookkeeping into korvid's, for a stack that is not a thread's.
#define KORVID_CHILD_CODE __attribute__((no_sanitize("address", "undefined")))

namespace korvid::child_setup {

// The signal mask of the calling thread, as the kernel holds it.
struct SignalMask {
    std::uint64_t bits[(_NSIG - 1 + 63) / 64] = {};
};

// Parent side: blocks every signal in the calling thread, the C library's own
// ones too, so that no handler of korvid's runs in a child that still shares
// korvid's memory. Returns the mask to restore once the child has been started.
SignalMask block_all_signals();
void restore_signals(const SignalMask& mask);

// Child side: every signal back to its default disposition (a signal korvid
// ignores would stay ignored across exec) and none blocked.
void reset_signals();

// Child side: no descriptor from `first` up keeps reaching the program. With
// `at_exec` they are only marked close-on-exec (for a child that still reports
// through one of them until its exec), else closed now. close_range does it in one
// call; where the kernel refuses it (too old, or a sandbox that filters it) the
// open ones are found in /proc/self/fd, and without that every number below
// `bound` (the open-files limit: no descriptor is numbered above it) is tried.
void close_descriptors_from(int first, int bound, bool at_exec = false);

}  // namespace korvid::child_setup
