#pragma once
// How many processors this process may use: the CPUs of its affinity mask,
// lowered by a cgroup CPU quota (a quota of 1.5 CPUs counts as 2).

#include "resources/proc_files.h"

namespace korvid {

// At least 1; 1 when neither the affinity nor the processor list can be read.
unsigned available_processors(const SystemRoots& roots = {});

// The cgroup quota in whole processors (rounded up), or 0 when there is none.
unsigned cgroup_cpu_limit(const SystemRoots& roots);

}  // namespace korvid
