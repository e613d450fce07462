/*
 * Reads whole text files and takes them apart into fields, numbers and CPU lists. Failures and
 * malformed text come back as an empty optional, so callers can choose a fallback. The fields are
 * views into the caller's text, which must outlive them.
 */
#include "resources/proc_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <charconv>

namespace korvid::procfs {

namespace {
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
}  // namespace

std::optional<std::string> read_text_file(const std::string& path, size_t max_bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string out;
    char buf[8192];
    while (out.size() < max_bytes) {
        // Asks for no more than what is left of max_bytes, so the result never exceeds it even
        // when the buffer is larger.
        ssize_t n = ::read(fd, buf, std::min(sizeof buf, max_bytes - out.size()));
        if (n < 0) {
            // A signal interrupted the read before it delivered anything; trying again loses no
            // data.
            if (errno == EINTR) continue;
            ::close(fd);
            // An error midway discards what was read, so a caller never takes a partial text for a
            // complete one.
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

bool path_exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string_view> split_fields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        // Trailing blanks leave start at the end of the line; the test keeps them from adding an
        // empty field.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

std::optional<uint64_t> parse_u64(std::string_view text) {
    uint64_t v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be used up: "12kB" stops early and is refused, as are a sign or a
    // leading blank.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<unsigned> count_cpu_list(std::string_view list) {
    while (!list.empty() && (list.back() == '\n' || list.back() == ' ')) list.remove_suffix(1);
    if (list.empty()) return std::nullopt;
    unsigned count = 0;
    while (!list.empty()) {
        size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        size_t dash = item.find('-');
        auto first = parse_u64(item.substr(0, dash));
        auto last = dash == std::string_view::npos ? first : parse_u64(item.substr(dash + 1));
        if (!first || !last || *last < *first) return std::nullopt;
        // Ranges include both ends: "0-3,8,10-11" adds 4, 1 and 2 for a total of 7. A single
        // number is a range whose last equals its first.
        count += static_cast<unsigned>(*last - *first + 1);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return count;
}

}  // namespace korvid::procfs
