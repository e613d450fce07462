#pragma once
// Small readers for the text files of /proc and /sys. Every path is built from
// a root folder so that tests can point the readers at a fixture tree.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvid {

// Where the statistics come from; the defaults are the live system.
struct SystemRoots {
    std::string proc = "/proc";
    std::string sys = "/sys";
};

}  // namespace korvid

namespace korvid::procfs {

// The file's first max_bytes (the whole file by default), or nothing when it
// cannot be opened or read. Files under /proc report a size of 0, so this reads
// until end of file.
std::optional<std::string> read_text_file(const std::string& path, size_t max_bytes = SIZE_MAX);

bool path_exists(const std::string& path);

// The words of a line, separated by blanks, tabs or line ends.
std::vector<std::string_view> split_fields(std::string_view line);

// Parses an unsigned decimal number; nothing for empty text, other characters or overflow.
std::optional<uint64_t> parse_u64(std::string_view text);

// Calls fn for every line of text (without its line feed).
template <class Fn>
void for_each_line(std::string_view text, Fn&& fn) {
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        fn(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

// The number of entries of a CPU list such as "0-3,8,10-11"; nothing when malformed.
std::optional<unsigned> count_cpu_list(std::string_view list);

}  // namespace korvid::procfs
