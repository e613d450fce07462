// Runs a program with close_range refused by the kernel, as on kernels before 5.9 or
// under a sandbox that filters it: refuse_close_range ENOSYS|EPERM program [arguments...]
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "refused_calls.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ENOSYS|EPERM program [arguments...]\n", argv[0]);
        return 2;
    }
    const int err = std::strcmp(argv[1], "EPERM") == 0 ? EPERM : ENOSYS;
    if (!korvid::testing::refuse_system_calls({SYS_close_range}, err)) {
        std::perror("could not filter close_range");
        return 2;
    }
    // A range no descriptor is in: only the filter can make this fail.
    if (::syscall(SYS_close_range, 1u << 30, 1u << 30, 0u) == 0 || errno != err) {
        std::fprintf(stderr, "close_range is not refused\n");
        return 2;
    }
    ::execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    return 127;
}
