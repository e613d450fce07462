#include "resources/process_table.h"

#include <dirent.h>
#include <unistd.h>

#include <memory>

namespace korvid {

namespace {

// The kernel cuts the command name ("comm") to this many bytes.
constexpr size_t kCommLength = 15;
// Enough of a command line for the program path.
constexpr size_t kProgramPathBytes = 4096;
// A process younger than this many ticks per processor has no meaningful average yet.
constexpr uint64_t kMinLifetimeTicks = 50;

struct StatLine {
    std::string name;
    uint64_t ticks = 0;  // user + system time
    uint64_t start = 0;
};

std::optional<StatLine> parse_process_stat(std::string_view text) {
    // "pid (comm) state ppid ...": the name may hold blanks and parentheses, so
    // it ends at the last ')'.
    size_t open = text.find('(');
    size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return std::nullopt;
    auto f = procfs::split_fields(text.substr(close + 1));
    // Field 3 of the line (state) is f[0]: utime is field 14, stime 15, starttime 22.
    if (f.size() < 20) return std::nullopt;
    auto utime = procfs::parse_u64(f[11]);
    auto stime = procfs::parse_u64(f[12]);
    auto start = procfs::parse_u64(f[19]);
    if (!utime || !stime || !start) return std::nullopt;
    return StatLine{std::string(text.substr(open + 1, close - open - 1)), *utime + *stime, *start};
}

// A name the kernel cut short is completed from the program path when that
// path's last part begins with it ("Isolated Web Co" -> "Isolated Web Content").
std::string full_name(const std::string& dir, std::string comm) {
    if (comm.size() != kCommLength) return comm;
    // Only the program path is needed: the arguments after it may be megabytes long.
    auto cmdline = procfs::read_text_file(dir + "/cmdline", kProgramPathBytes);
    if (!cmdline) return comm;
    std::string_view argv0(cmdline->c_str());
    size_t slash = argv0.rfind('/');
    if (slash != std::string_view::npos) argv0.remove_prefix(slash + 1);
    if (argv0.size() > comm.size() && argv0.starts_with(comm)) return std::string(argv0);
    return comm;
}

}  // namespace

uint64_t per_cpu_clock_ticks(std::string_view proc_stat) {
    uint64_t total = 0;
    uint64_t cpus = 0;
    procfs::for_each_line(proc_stat, [&](std::string_view line) {
        if (!line.starts_with("cpu")) return;
        if (line.size() > 3 && line[3] >= '0' && line[3] <= '9') {
            ++cpus;
            return;
        }
        auto f = procfs::split_fields(line);
        // user nice system idle iowait irq softirq steal; guest time is already in user.
        for (size_t i = 1; i < f.size() && i <= 8; ++i) total += procfs::parse_u64(f[i]).value_or(0);
    });
    return cpus > 0 ? total / cpus : total;
}

ProcessTable::ProcessTable(SystemRoots roots, uint64_t page_size)
    : roots_(std::move(roots)), page_size_(page_size) {
    if (page_size_ == 0) {
        long p = ::sysconf(_SC_PAGESIZE);
        page_size_ = p > 0 ? static_cast<uint64_t>(p) : 4096;
    }
}

void ProcessTable::refresh() {
    uint64_t clock = 0;
    if (auto stat = procfs::read_text_file(roots_.proc + "/stat")) clock = per_cpu_clock_ticks(*stat);
    const bool have_previous = last_clock_ > 0 && clock > last_clock_;
    const double elapsed = have_previous ? double(clock - last_clock_) : 0.0;

    std::vector<ProcessInfo> fresh;
    std::unordered_map<Key, uint64_t, KeyHash> ticks;
    fresh.reserve(processes_.size() + 16);
    ticks.reserve(ticks_.size() + 16);

    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(roots_.proc.c_str()), ::closedir);
    while (dir) {
        dirent* e = ::readdir(dir.get());
        if (!e) break;
        auto pid = procfs::parse_u64(e->d_name);
        if (!pid || *pid == 0 || *pid > UINT32_MAX) continue;
        const std::string path = roots_.proc + "/" + e->d_name;
        auto stat_text = procfs::read_text_file(path + "/stat");
        auto stat = stat_text ? parse_process_stat(*stat_text) : std::nullopt;
        if (!stat) continue;  // ended between the listing and the read

        ProcessInfo info;
        info.pid = static_cast<uint32_t>(*pid);
        info.name = full_name(path, std::move(stat->name));
        if (auto statm = procfs::read_text_file(path + "/statm")) {
            auto f = procfs::split_fields(*statm);
            if (f.size() >= 2) info.memory = procfs::parse_u64(f[1]).value_or(0) * page_size_;
        }

        Key key{info.pid, stat->start};
        auto before = ticks_.find(key);
        if (before != ticks_.end()) {
            if (have_previous && stat->ticks >= before->second)
                info.cpu_percent = float(double(stat->ticks - before->second) / elapsed * 100.0);
        } else if (clock > stat->start && clock - stat->start >= kMinLifetimeTicks) {
            info.cpu_percent = float(double(stat->ticks) / double(clock - stat->start) * 100.0);
        }
        ticks.emplace(key, stat->ticks);
        fresh.push_back(std::move(info));
    }
    processes_ = std::move(fresh);
    ticks_ = std::move(ticks);
    if (clock > 0) last_clock_ = clock;
}

}  // namespace korvid
