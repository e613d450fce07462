/*
 * Parses <proc>/stat and <proc>/meminfo into a CPU percentage and memory sizes in bytes. create()
 * checks that both files can be read before a reader exists; a later refresh that cannot read its
 * file leaves the previous figures standing. The kernel's CPU ticks only accumulate, so
 * refresh_cpu() keeps the last busy and total counts and works from the difference.
 */
#include "resources/system_reader.h"

#include <string_view>

#include "resources/cpu_count.h"

namespace korvid {

namespace {

struct CpuTicks {
    uint64_t busy = 0;
    uint64_t total = 0;
};

std::optional<CpuTicks> read_cpu_ticks(const std::string& proc) {
    auto text = procfs::read_text_file(proc + "/stat");
    if (!text) return std::nullopt;
    std::optional<CpuTicks> out;
    procfs::for_each_line(*text, [&](std::string_view line) {
        // The blank after "cpu" selects the line for the whole machine and passes over "cpu0" and
        // its siblings.
        if (out || !line.starts_with("cpu ")) return;
        auto f = procfs::split_fields(line);
        // The label and the four columns up to idle must be there; later columns are optional.
        if (f.size() < 5) return;
        // user nice system idle iowait irq softirq steal; guest time is already in user.
        CpuTicks t;
        uint64_t idle = 0;
        // Stops at column 8, because adding the guest columns would count that time twice. Idle
        // and iowait both count as not busy: "cpu 100 0 50 800 50 0 0 0" gives total 1000, idle
        // 850 and busy 150.
        for (size_t i = 1; i < f.size() && i <= 8; ++i) {
            uint64_t v = procfs::parse_u64(f[i]).value_or(0);
            t.total += v;
            if (i == 4 || i == 5) idle += v;
        }
        t.busy = t.total - idle;
        out = t;
    });
    return out;
}

std::optional<uint64_t> meminfo_bytes(std::string_view text, std::string_view key) {
    std::optional<uint64_t> out;
    procfs::for_each_line(text, [&](std::string_view line) {
        // Requiring the colon right after the key rejects longer names that merely begin with it.
        if (out || !line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ':') return;
        auto f = procfs::split_fields(line.substr(key.size() + 1));
        if (f.empty()) return;
        auto kib = procfs::parse_u64(f[0]);
        if (kib) out = *kib * 1024;
    });
    return out;
}

}  // namespace

// roots_ is declared before processes_ and so is copied before the move empties the parameter.
SystemReader::SystemReader(SystemRoots roots) : roots_(roots), processes_(std::move(roots)) {}

std::optional<SystemReader> SystemReader::create(SystemRoots roots) {
    if (!read_cpu_ticks(roots.proc) || !procfs::read_text_file(roots.proc + "/meminfo")) return std::nullopt;
    return SystemReader(std::move(roots));
}

void SystemReader::refresh_cpu() {
    cores_ = logical_processors(roots_);
    auto t = read_cpu_ticks(roots_.proc);
    if (!t) return;
    // From 150 busy of 1000 to 200 of 1200 gives 50 / 200, or 25%. If busy ticks fell while the
    // total grew, the unsigned difference would wrap, so the old figure and baseline both stay.
    const bool forward = have_cpu_ && t->total > total_ && t->busy >= busy_;
    if (forward) {
        cpu_percent_ = float(double(t->busy - busy_) / double(t->total - total_) * 100.0);
    } else if (!have_cpu_ || t->total < total_) {
        // First reading, or a total that went backwards: the average since boot is shown and the
        // counts become the new baseline.
        cpu_percent_ = t->total > 0 ? float(double(t->busy) / double(t->total) * 100.0) : 0.0f;
    }
    // Same tick count as before: keep the last figure rather than divide by nothing.
    if (forward || !have_cpu_ || t->total < total_) {
        busy_ = t->busy;
        total_ = t->total;
    }
    have_cpu_ = true;
}

void SystemReader::refresh_memory() {
    auto text = procfs::read_text_file(roots_.proc + "/meminfo");
    if (!text) return;
    // A readable file without MemTotal gives 0, which memory_percent() reports as absent.
    mem_total_ = meminfo_bytes(*text, "MemTotal").value_or(0);
    if (auto available = meminfo_bytes(*text, "MemAvailable")) {
        mem_available_ = *available;
    } else {
        // Kernels before 3.14 have no MemAvailable: estimate it as the free memory plus the caches.
        mem_available_ = meminfo_bytes(*text, "MemFree").value_or(0) +
                         meminfo_bytes(*text, "Buffers").value_or(0) +
                         meminfo_bytes(*text, "Cached").value_or(0);
    }
}

}  // namespace korvid
