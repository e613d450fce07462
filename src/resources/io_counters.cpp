/*
 * Both lists follow one path: parse a kernel table into fresh readings with zero differences, then
 * let merge_io_counters fill in the differences and replace the stored list. That stored list is
 * the only baseline, so when a file cannot be read the list becomes empty and the next successful
 * refresh starts with zero differences again.
 */
#include "resources/io_counters.h"

#include <array>
#include <string_view>
#include <unordered_map>

namespace korvid {

namespace {

// /proc/diskstats counts in 512-byte sectors whatever the device's block size.
constexpr uint64_t kSectorBytes = 512;

// Unsigned subtraction would wrap to a huge value when a counter restarts; 100 after 5000 gives 0
// instead.
uint64_t difference(uint64_t now, uint64_t before) {
    return now >= before ? now - before : 0;
}

bool is_whole_disk(const SystemRoots& roots, std::string_view name) {
    static constexpr std::array<std::string_view, 5> kVirtual = {"loop", "ram", "zram", "dm-", "md"};
    for (auto prefix : kVirtual)
        if (name.starts_with(prefix)) return false;
    // /sys/block spells a slash in a device name ("cciss/c0d0") as '!'.
    std::string entry(name);
    for (char& c : entry)
        if (c == '/') c = '!';
    // Partitions fail this test as well, since /sys/block has entries for whole devices only;
    // counting sda1 beside sda would count its traffic twice.
    return procfs::path_exists(roots.sys + "/block/" + entry + "/device");
}

}  // namespace

void merge_io_counters(std::vector<IoCounter>& list, std::vector<IoCounter> fresh) {
    // The keys and pointers refer into list, so list must stay untouched until the final move. Of
    // entries with equal names the first is the baseline.
    std::unordered_map<std::string_view, const IoCounter*> before;
    for (const auto& c : list) before.emplace(c.name, &c);
    for (auto& c : fresh) {
        auto it = before.find(c.name);
        if (it == before.end()) continue;
        c.delta_in = difference(c.total_in, it->second->total_in);
        c.delta_out = difference(c.total_out, it->second->total_out);
    }
    list = std::move(fresh);
}

void DiskList::refresh() {
    std::vector<IoCounter> fresh;
    if (auto text = procfs::read_text_file(roots_.proc + "/diskstats")) {
        procfs::for_each_line(*text, [&](std::string_view line) {
            auto f = procfs::split_fields(line);
            // Counted from 0, field 2 is the name, 5 the sectors read and 9 the sectors written,
            // hence at least ten fields.
            if (f.size() < 10 || !is_whole_disk(roots_, f[2])) return;
            auto read = procfs::parse_u64(f[5]);
            auto written = procfs::parse_u64(f[9]);
            if (!read || !written) return;
            fresh.push_back({std::string(f[2]), *read * kSectorBytes, *written * kSectorBytes, 0, 0});
        });
    }
    merge_io_counters(disks_, std::move(fresh));
}

void NetworkList::refresh() {
    std::vector<IoCounter> fresh;
    if (auto text = procfs::read_text_file(roots_.proc + "/net/dev")) {
        procfs::for_each_line(*text, [&](std::string_view line) {
            // "  eth0: 1234 5 0 ..." after two header lines, which have no colon
            // before their first '|'.
            size_t colon = line.find(':');
            if (colon == std::string_view::npos || line.find('|') != std::string_view::npos) return;
            // Splitting at the colon first also handles "eth0:1234", where no blank follows the
            // name. After it, field 0 is bytes received and field 8 bytes sent.
            auto name = procfs::split_fields(line.substr(0, colon));
            auto f = procfs::split_fields(line.substr(colon + 1));
            if (name.size() != 1 || f.size() < 9) return;
            auto rx = procfs::parse_u64(f[0]);
            auto tx = procfs::parse_u64(f[8]);
            if (!rx || !tx) return;
            fresh.push_back({std::string(name[0]), *rx, *tx, 0, 0});
        });
    }
    merge_io_counters(interfaces_, std::move(fresh));
}

}  // namespace korvid
