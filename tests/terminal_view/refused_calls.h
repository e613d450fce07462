#pragma once
// Makes the kernel refuse some system calls, to this process and to every process it
// starts, as an older kernel or a sandbox that filters them does: for testing the
// fallbacks of code that uses them. Nothing here allocates, so it may run in a child
// forked from a process with threads.

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <initializer_list>

namespace korvid::testing {

// Refuses each of `calls` (system call numbers) with the error `err` from now on, in
// every thread. False when the filter could not be installed.
inline bool refuse_system_calls(std::initializer_list<long> calls, int err) {
    constexpr std::size_t kMaxCalls = 8;
    if (calls.size() > kMaxCalls) return false;
    const auto n = static_cast<unsigned char>(calls.size());
    sock_filter program[kMaxCalls + 3];
    unsigned short at = 0;
    program[at++] = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
    unsigned char i = 0;
    for (long call : calls) {
        // Equal: on to the refusal after the last comparison and the allowing return.
        program[at++] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call),
                                 static_cast<unsigned char>(n - i), 0);
        ++i;
    }
    program[at++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    program[at++] =
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(err) & SECCOMP_RET_DATA));
    sock_fprog filter{at, program};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    return ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &filter) == 0;
}

}  // namespace korvid::testing
