#pragma once
// The system object of the statistics reader: total CPU use, the machine's
// logical processors, memory, and the process table.

#include <cstdint>
#include <optional>

#include "resources/proc_files.h"
#include "resources/process_table.h"

namespace korvid {

class SystemReader {
public:
    // Fails when <proc>/stat or <proc>/meminfo cannot be read.
    static std::optional<SystemReader> create(SystemRoots roots = {});

    // Total CPU use since the previous refresh; the first refresh (and one that
    // comes before the kernel's clock has ticked) reports the average since boot.
    void refresh_cpu();
    void refresh_memory();
    void refresh_processes() { processes_.refresh(); }

    float cpu_percent() const { return cpu_percent_; }
    unsigned logical_cores() const { return cores_; }
    uint64_t total_memory() const { return mem_total_; }
    uint64_t available_memory() const { return mem_available_; }
    const std::vector<ProcessInfo>& processes() const { return processes_.processes(); }

private:
    explicit SystemReader(SystemRoots roots);

    SystemRoots roots_;
    ProcessTable processes_;
    uint64_t busy_ = 0, total_ = 0;  // CPU ticks at the previous refresh
    bool have_cpu_ = false;
    float cpu_percent_ = 0;
    unsigned cores_ = 1;
    uint64_t mem_total_ = 0, mem_available_ = 0;
};

}  // namespace korvid
