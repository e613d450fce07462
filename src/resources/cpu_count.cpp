/*
 * Works out processor counts from the text files under the two roots, reading them again on each
 * call. available_processors starts from the affinity list, or /proc/stat without one, and lowers
 * that by the cgroup quota; logical_processors looks at neither affinity nor quota. Inside the
 * limit helpers 0 means "no limit", so every minimum has to skip zeros.
 */
#include "resources/cpu_count.h"

#include <algorithm>
#include <string_view>

namespace korvid {

namespace {

// The processors /proc/stat lists (cpu0, cpu1, ...): those online, whose time the
// total "cpu" line adds up.
unsigned stat_cpu_count(const SystemRoots& roots) {
    unsigned count = 0;
    if (auto stat = procfs::read_text_file(roots.proc + "/stat")) {
        procfs::for_each_line(*stat, [&](std::string_view line) {
            // The digit test leaves out the total "cpu" line, which would make the count one too
            // high.
            if (line.size() > 3 && line.starts_with("cpu") && line[3] >= '0' && line[3] <= '9') ++count;
        });
    }
    return count;
}

unsigned affinity_count(const SystemRoots& roots) {
    if (auto status = procfs::read_text_file(roots.proc + "/self/status")) {
        unsigned count = 0;
        procfs::for_each_line(*status, [&](std::string_view line) {
            constexpr std::string_view key = "Cpus_allowed_list:";
            if (!line.starts_with(key)) return;
            auto f = procfs::split_fields(line.substr(key.size()));
            // "0-3,8" gives 5. A malformed list gives 0, which leads to the /proc/stat fallback
            // below.
            if (f.size() == 1) count = procfs::count_cpu_list(f[0]).value_or(0);
        });
        if (count > 0) return count;
    }
    // No affinity to read: every processor /proc/stat lists.
    return stat_cpu_count(roots);
}

// Rounds up: a quota of 150000 over a period of 100000 is 249999 / 100000 = 2. A zero in either
// place gives 0, which also keeps the division from a zero period.
unsigned quota_cpus(uint64_t quota, uint64_t period) {
    if (quota == 0 || period == 0) return 0;
    return static_cast<unsigned>(std::max<uint64_t>(1, (quota + period - 1) / period));
}

// cgroup v2: "<quota> <period>", the quota "max" meaning unlimited.
unsigned v2_limit(const std::string& dir) {
    auto text = procfs::read_text_file(dir + "/cpu.max");
    if (!text) return 0;
    auto f = procfs::split_fields(*text);
    if (f.size() < 2) return 0;
    // "max" is not a number, so it fails to parse and ends as 0, no limit.
    auto quota = procfs::parse_u64(f[0]);
    auto period = procfs::parse_u64(f[1]);
    return quota && period ? quota_cpus(*quota, *period) : 0;
}

std::optional<uint64_t> read_number(const std::string& path) {
    auto text = procfs::read_text_file(path);
    if (!text) return std::nullopt;
    auto f = procfs::split_fields(*text);
    if (f.size() != 1) return std::nullopt;
    return procfs::parse_u64(f[0]);  // "-1" (no quota) does not parse
}

// cgroup v1: cpu.cfs_quota_us over cpu.cfs_period_us.
unsigned v1_limit(const std::string& dir) {
    auto quota = read_number(dir + "/cpu.cfs_quota_us");
    auto period = read_number(dir + "/cpu.cfs_period_us");
    return quota && period ? quota_cpus(*quota, *period) : 0;
}

// The tightest limit of the group at base + path and of each of its parents up to base.
template <class Limit>
unsigned tightest(const std::string& base, std::string_view path, Limit limit) {
    unsigned best = 0;
    std::string p(path);
    // A parent's quota binds its children too, so the walk climbs: "/a/b" tries base/a/b, base/a
    // and then base itself. Both "/" and an empty path stand for base and end the loop.
    for (;;) {
        while (p.size() > 1 && p.back() == '/') p.pop_back();
        unsigned l = limit(base + (p == "/" ? "" : p));
        if (l > 0 && (best == 0 || l < best)) best = l;
        if (p.empty() || p == "/") break;
        size_t slash = p.rfind('/');
        // A slash at position 0 is kept, so "/a" becomes "/"; a path with no slash left becomes
        // empty.
        p = slash == std::string::npos ? "" : p.substr(0, slash == 0 ? 1 : slash);
    }
    return best;
}

// Compares whole names between commas: "cpuacct,cpu" matches, while "cpuset" or "cpuacct" alone
// does not.
bool lists_cpu_controller(std::string_view controllers) {
    while (!controllers.empty()) {
        size_t comma = controllers.find(',');
        if (controllers.substr(0, comma) == "cpu") return true;
        if (comma == std::string_view::npos) break;
        controllers.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace

unsigned cgroup_cpu_limit(const SystemRoots& roots) {
    auto text = procfs::read_text_file(roots.proc + "/self/cgroup");
    if (!text) return 0;
    const std::string base = roots.sys + "/fs/cgroup";
    unsigned best = 0;
    auto take = [&](unsigned l) {
        if (l > 0 && (best == 0 || l < best)) best = l;
    };
    procfs::for_each_line(*text, [&](std::string_view line) {
        // "<id>:<controllers>:<path>"
        size_t c1 = line.find(':');
        size_t c2 = c1 == std::string_view::npos ? c1 : line.find(':', c1 + 1);
        if (c2 == std::string_view::npos) return;
        std::string_view controllers = line.substr(c1 + 1, c2 - c1 - 1);
        // Everything after the second colon is the path, so colons inside a group's name survive.
        std::string_view path = line.substr(c2 + 1);
        // The v2 hierarchy has the id 0 and no controllers, as in "0::/user.slice".
        if (line.substr(0, c1) == "0" && controllers.empty()) {
            take(tightest(base, path, v2_limit));
            // Hybrid setups mount v2 under "unified". Trying both places is harmless, as a folder
            // without cpu.max yields 0 and take ignores it.
            take(tightest(base + "/unified", path, v2_limit));
        } else if (lists_cpu_controller(controllers)) {
            // The cpu controller may be mounted alone or together with cpuacct, in either order;
            // mounts that do not exist yield 0.
            for (const char* mount : {"/cpu", "/cpu,cpuacct", "/cpuacct,cpu"})
                take(tightest(base + mount, path, v1_limit));
        }
    });
    return best;
}

unsigned logical_processors(const SystemRoots& roots) {
    if (unsigned count = stat_cpu_count(roots)) return count;
    if (auto online = procfs::read_text_file(roots.sys + "/devices/system/cpu/online")) {
        auto f = procfs::split_fields(*online);
        if (f.size() == 1) return std::max(1u, procfs::count_cpu_list(f[0]).value_or(1));
    }
    return 1;
}

unsigned available_processors(const SystemRoots& roots) {
    unsigned count = affinity_count(roots);
    unsigned limit = cgroup_cpu_limit(roots);
    // The quota can only lower the count: with 8 processors allowed, a limit of 2 gives 2 and a
    // limit of 16 leaves 8.
    if (limit > 0 && (count == 0 || limit < count)) count = limit;
    return std::max(1u, count);
}

}  // namespace korvid
