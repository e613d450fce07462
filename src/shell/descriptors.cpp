/*
 * Raises the process's limit on open files and decides whether one more shell still fits under it.
 * The limit from before the raise is kept in an unsynchronized global, so the raise has to happen
 * before other threads ask for it. The check for a new shell tries the cheap table size first and
 * lists the open descriptors only when that cannot settle it.
 */
#include "shell/descriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace korvid {

namespace {

// Empty means the limit was not raised, so a shell can simply inherit the current one.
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
        // Skips "." and "..", which are not descriptors.
        if (entry->d_name[0] != '.') ++count;
    }
    ::closedir(dir);
    return count > 0 ? count - 1 : 0;  // the listing's own descriptor
}

std::optional<std::size_t> descriptor_table_size() {
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char buf[8192];
    std::size_t used = 0;
    // A read may return only part of the file, so it repeats until end of file, an error or a full
    // buffer. One byte is held back for the terminator that strstr needs.
    while (used < sizeof buf - 1) {
        const ssize_t n = ::read(fd, buf + used, sizeof buf - 1 - used);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        used += std::size_t(n);
    }
    ::close(fd);
    buf[used] = '\0';
    // The newline ties the match to the start of a line. It is part of the 8 characters skipped
    // below; strtoull then passes over the blanks before the number.
    const char* line = std::strstr(buf, "\nFDSize:");
    if (!line) return std::nullopt;
    char* end = nullptr;
    const unsigned long long size = std::strtoull(line + 8, &end, 10);
    if (end == line + 8) return std::nullopt;
    return std::size_t(size);
}

std::optional<std::string> descriptor_refusal(std::uint64_t limit, std::size_t open, std::size_t reserve,
                                              std::size_t cost) {
    // With a limit of 1024, a reserve of 64 and a cost of 3, a shell may start at 957 open
    // descriptors but not at 958.
    if (open + cost + reserve <= limit) return std::nullopt;
    return "too few file descriptors are left: korvid keeps " + std::to_string(reserve) + " of its " +
           std::to_string(limit) + " free (ulimit -n)";
}

std::optional<std::string> current_descriptor_refusal() {
    struct rlimit rl {};
    // With no limit, or one that cannot be read, nothing is refused.
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return std::nullopt;
    // No more descriptors are open than the table has room for.
    if (const std::optional<std::size_t> table = descriptor_table_size();
        table && !descriptor_refusal(rl.rlim_cur, *table))
        return std::nullopt;
    // With a limit of 1024, a table of 256 needs 323 at most and returns above. A table of 1024
    // does not prove that many are open, so the real count decides.
    const std::optional<std::size_t> open = count_open_descriptors();
    if (!open) return std::nullopt;
    return descriptor_refusal(rl.rlim_cur, *open);
}

}  // namespace korvid
