#pragma once
// The process table: every process of <proc>, with its name, resident memory and
// CPU use in percent of one core since the table's previous refresh.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "resources/proc_files.h"

namespace korvid {

struct ProcessInfo {
    std::string name;  // the kernel's bytes, not necessarily UTF-8
    uint32_t pid = 0;
    float cpu_percent = 0;  // of one core: two busy cores read 200
    uint64_t memory = 0;    // resident bytes
};

class ProcessTable {
public:
    explicit ProcessTable(SystemRoots roots = {}, uint64_t page_size = 0);

    // Reads every process again; ended ones drop out. A process seen for the
    // first time shows its average use over its life so far.
    void refresh();
    // In the order of the <proc> folder listing.
    const std::vector<ProcessInfo>& processes() const { return processes_; }

private:
    struct Key {
        uint32_t pid;
        uint64_t start;  // start time in clock ticks after boot: tells a reused pid apart
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return std::hash<uint64_t>()(k.start * 4194319u ^ k.pid); }
    };

    SystemRoots roots_;
    uint64_t page_size_;
    std::vector<ProcessInfo> processes_;
    std::unordered_map<Key, uint64_t, KeyHash> ticks_;  // CPU ticks used, at the previous refresh
    uint64_t last_clock_ = 0;  // ticks per processor since boot, at the previous refresh
};

// CPU clock of the system in ticks per processor since boot, from the totals of
// <proc>/stat: the time base of per-process CPU figures.
uint64_t per_cpu_clock_ticks(std::string_view proc_stat);

}  // namespace korvid
