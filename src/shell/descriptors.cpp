#include "shell/descriptors.h"

#include <dirent.h>
#include <sys/resource.h>

namespace korvid {

namespace {

std::optional<std::uint64_t> g_started_soft_limit;

}  // namespace

void raise_open_files_limit() {
    struct rlimit rl {};
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur >= rl.rlim_max) return;
    const rlim_t started = rl.rlim_cur;
    rl.rlim_cur = rl.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &rl) != 0) return;
    // Programs in the shells may use select(), which breaks above 1024: they get
    // the limit korvid had, not the raised one.
    g_started_soft_limit = started;
}

std::optional<std::uint64_t> shell_open_files_limit() {
    return g_started_soft_limit;
}

std::optional<std::size_t> count_open_descriptors() {
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return std::nullopt;
    std::size_t count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.') ++count;
    }
    ::closedir(dir);
    return count > 0 ? count - 1 : 0;  // the listing's own descriptor
}

std::optional<std::string> descriptor_refusal(std::uint64_t limit, std::size_t open, std::size_t reserve,
                                              std::size_t cost) {
    if (open + cost + reserve <= limit) return std::nullopt;
    return "too few file descriptors are left: korvid keeps " + std::to_string(reserve) + " of its " +
           std::to_string(limit) + " free (ulimit -n)";
}

std::optional<std::string> current_descriptor_refusal() {
    struct rlimit rl {};
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return std::nullopt;
    const std::optional<std::size_t> open = count_open_descriptors();
    if (!open) return std::nullopt;
    return descriptor_refusal(rl.rlim_cur, *open);
}

}  // namespace korvid
