#pragma once
// A throw-away /proc and /sys tree for the statistics readers.

#include <QTemporaryDir>
#include <string>

#include "resources/proc_files.h"

namespace korvid::testing {

class FixtureTree {
public:
    FixtureTree();
    // Writes text to <root>/<path>, creating folders on the way.
    void write(const std::string& path, const std::string& text);
    void make_dir(const std::string& path);
    void remove(const std::string& path);
    // proc = <root>/proc, sys = <root>/sys.
    SystemRoots roots() const;
    std::string root() const;

    // A /proc/stat whose totals are these ticks (user, system, idle) over n processors.
    void write_proc_stat(uint64_t user, uint64_t system, uint64_t idle, int cpus = 2);
    // A process entry: stat with the given name, CPU ticks and start time; statm with resident pages.
    void write_process(uint32_t pid, const std::string& name, uint64_t utime, uint64_t stime, uint64_t start,
                       uint64_t resident_pages);

private:
    QTemporaryDir dir_;
};

}  // namespace korvid::testing
