#pragma once
// Processor counts. The machine's logical processors go with the machine-wide
// CPU use; the processors this process may use (its affinity mask, lowered by a
// cgroup CPU quota, a quota of 1.5 CPUs counting as 2) go with per-process figures.

#include "resources/proc_files.h"

namespace korvid {

// The machine's logical processors: those /proc/stat lists, else the online list
// of /sys; at least 1.
unsigned logical_processors(const SystemRoots& roots = {});

// At least 1; 1 when neither the affinity nor the processor list can be read.
unsigned available_processors(const SystemRoots& roots = {});

// The cgroup quota in whole processors (rounded up), or 0 when there is none.
unsigned cgroup_cpu_limit(const SystemRoots& roots);

}  // namespace korvid
