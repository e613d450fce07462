#pragma once
// Disks and network interfaces with their byte counters. Each refresh reads the
// counters again and keeps, per device, what it moved since the refresh before;
// devices that are gone are dropped, new ones start with nothing moved (their
// counters since boot are not traffic of the last interval).

#include <cstdint>
#include <string>
#include <vector>

#include "resources/proc_files.h"

namespace korvid {

struct IoCounter {
    std::string name;        // the device's name as the kernel spells it (bytes)
    uint64_t total_in = 0;   // bytes read (disks) or received (interfaces) since boot
    uint64_t total_out = 0;  // bytes written (disks) or sent (interfaces) since boot
    uint64_t delta_in = 0;   // since the previous refresh, 0 when the counter went back
    uint64_t delta_out = 0;
};

// Replaces list by the fresh readings, computing each device's differences
// against the entry of the same name in the old list.
void merge_io_counters(std::vector<IoCounter>& list, std::vector<IoCounter> fresh);

// Whole disks from <proc>/diskstats: those with a device entry under <sys>/block,
// never loop, ram, zram, device-mapper or software-RAID devices.
class DiskList {
public:
    explicit DiskList(SystemRoots roots = {}) : roots_(std::move(roots)) {}
    void refresh();
    const std::vector<IoCounter>& disks() const { return disks_; }

private:
    SystemRoots roots_;
    std::vector<IoCounter> disks_;
};

// Every interface of <proc>/net/dev, in the file's order.
class NetworkList {
public:
    explicit NetworkList(SystemRoots roots = {}) : roots_(std::move(roots)) {}
    void refresh();
    const std::vector<IoCounter>& interfaces() const { return interfaces_; }

private:
    SystemRoots roots_;
    std::vector<IoCounter> interfaces_;
};

}  // namespace korvid
